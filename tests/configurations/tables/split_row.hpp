// A row broken over two lines: the build cannot read it and must say so, not skip it.
// clang-format off
inline constexpr std::array allConfigurations{
    BuildConfiguration{'A', 1160, 660, 40, 4, 15, 90},
    BuildConfiguration{'B', 1160, 660, 25,
                       5, 26, 120},
};
// clang-format on
