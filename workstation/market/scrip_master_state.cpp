/*
 * Keeps the workstation's one ScripMasterState, made on first use, and gives the loaders small
 * helpers that work on whichever state they are passed.
 */
#include "workstation/market/scrip_master_state.h"

#include "platform/kernel/diagnostics.h"

namespace {
std::unique_ptr<ScripMasterState>& ScripMasterInstance() {
  static std::unique_ptr<ScripMasterState> instance = std::make_unique<ScripMasterState>();
  return instance;
}
}  // namespace

ScripMasterState& ScripMaster() { return *ScripMasterInstance(); }

// The old state is destroyed here, so a reference taken from ScripMaster() before this call must
// not be used after it.
void ResetScripMaster() { ScripMasterInstance() = std::make_unique<ScripMasterState>(); }

std::span<QelScripMapEntry> QelEntries(SharedMapView* view, int32_t count) {
  if (!view || count <= 0) return {};
  // Only whole entries that fit the mapping count, so a larger `count` cannot run the span past
  // its end.
  size_t fit = view->Size() / sizeof(QelScripMapEntry);
  return {static_cast<QelScripMapEntry*>(view->Data()), std::min(fit, size_t(count))};
}

void ReportLoadProblem(ScripMasterState& state, const std::filesystem::path& file, int line,
                       std::string text) {
  platform::Diagnostic("%s line %d: %s", file.filename().string().c_str(), line, text.c_str());
  state.problems.push_back({file.string(), line, std::move(text)});
}

int ShowBox(ScripMasterState& state, std::string_view text, std::string_view caption, uint32_t type) {
  if (!state.showBox) return 0;
  return state.showBox(state.mainWindow, text, caption, type);
}
