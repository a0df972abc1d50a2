// Placeholders of the setup console's handlers, replaced module by module.

namespace vx {
}  // namespace vx
