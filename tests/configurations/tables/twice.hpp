// One name in two rows.
// clang-format off
inline constexpr std::array allConfigurations{
    BuildConfiguration{'A', 1160, 660, 40, 4, 15, 90},
    BuildConfiguration{'A', 1366, 768, 100, 3, 12, 30},
};
// clang-format on
