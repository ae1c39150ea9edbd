// No table at all.
struct BuildConfiguration;
