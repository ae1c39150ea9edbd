// A table with a fifth configuration, as a new one would be added.
// clang-format off
inline constexpr std::array allConfigurations{
    BuildConfiguration{'A', 1160, 660, 40, 4, 15, 90},
    BuildConfiguration{'B', 1160, 660, 25, 5, 26, 120},
    BuildConfiguration{'C', 1366, 768, 100, 3, 12, 30},
    BuildConfiguration{'D', 1160, 660, 50, 3, 15, 90},
    BuildConfiguration{'E',  800, 600, 30, 6, 20, 60},
};
// clang-format on
