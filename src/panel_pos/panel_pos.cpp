#include "panel_pos/panel_pos.h"

namespace bw::panel_pos {

std::shared_ptr<PanelPos> PanelPos::load(const std::optional<std::filesystem::path>& folder) {
  std::optional<std::filesystem::path> path;
  if (folder) path = *folder / "panel-position.json";
  return std::shared_ptr<PanelPos>(new PanelPos(std::move(path), std::nullopt));
}

std::optional<Offset> PanelPos::restore(std::int32_t, std::int32_t, std::int32_t,
                                        std::int32_t) const {
  return std::nullopt;
}

void PanelPos::save(std::int32_t, std::int32_t, std::int32_t, std::int32_t) {}
void PanelPos::reset() {}

std::optional<SavedPos> PanelPos::saved() const {
  std::lock_guard lock(mu_);
  return saved_;
}

}  // namespace bw::panel_pos
