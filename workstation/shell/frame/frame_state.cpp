/*
 * Holds the process's one FrameState and the helpers around it. Frame, FrameLog and ChildWindow
 * reach it through Instance, so ResetFrame can swap the whole state, hooks and log included;
 * references taken from Frame earlier are dead afterwards. TakeSessionFlags and PutSessionFlags
 * copy the shared flags out and back by value.
 */
#include "workstation/shell/frame/frame_state.h"

#include <cstdio>
#include <memory>

#include "platform/kernel/diagnostics.h"

namespace {

std::unique_ptr<FrameState>& Instance() {
  static std::unique_ptr<FrameState> state = std::make_unique<FrameState>();
  return state;
}

}  // namespace

FrameState& Frame() { return *Instance(); }

void ResetFrame() {
  std::unique_ptr<FrameState>& state = Instance();
  // The streams are plain FILE pointers, which the state's destructor would not close.
  if (state->atFile) std::fclose(state->atFile);
  if (state->broadcastSummary) std::fclose(state->broadcastSummary);
  state = std::make_unique<FrameState>();
}

void FrameLog(std::string_view line) {
  Frame().log.emplace_back(line);
  // The length is passed because a string_view need not end in a null character.
  platform::Diagnostic("kdp: %.*s", static_cast<int>(line.size()), line.data());
}

platform::Hwnd ChildWindow(std::string_view templateName) {
  const FrameState& frame = Frame();
  // Unlike operator[], find adds no entry for an unknown name.
  auto it = frame.children.find(templateName);
  return it == frame.children.end() ? 0 : it->second;
}

bool IsAdminTraderId(uint32_t traderId) { return traderId == 0 || traderId == 200; }

bool IsAdminTerminal(const FrameState& frame) {
  // Both tests must hold: trader 200 with category 1 is no administrator terminal.
  return frame.userCategory == 0 && IsAdminTraderId(frame.traderId);
}

SessionFlags TakeSessionFlags(const FrameState& f) {
  // A flag added to SessionFlags needs a line here and in PutSessionFlags; left out here alone, it
  // would travel as its default and overwrite the frame's value on the way back.
  SessionFlags s;
  s.memberId = f.memberId;
  s.traderId = f.traderId;
  s.userCategory = f.userCategory;
  s.segmentLoggedOn = f.segmentLoggedOn;
  s.oddLotState = f.oddLotState;
  s.connected = f.connected;
  s.logonAccepted = f.logonAccepted;
  s.sessionReady = f.sessionReady;
  s.marketData = f.marketData;
  s.marketStatus = f.marketStatus;
  s.fastOrderMode = f.fastOrderMode;
  s.tokenFlag = f.tokenFlag;
  s.tokenMemberId = f.tokenMemberId;
  s.sameIdentity = f.sameIdentity;
  s.automaticLogon = f.automaticLogon;
  return s;
}

void PutSessionFlags(FrameState& f, const SessionFlags& s) {
  f.memberId = s.memberId;
  f.traderId = s.traderId;
  f.userCategory = s.userCategory;
  f.segmentLoggedOn = s.segmentLoggedOn;
  f.oddLotState = s.oddLotState;
  f.connected = s.connected;
  f.logonAccepted = s.logonAccepted;
  f.sessionReady = s.sessionReady;
  f.marketData = s.marketData;
  f.marketStatus = s.marketStatus;
  f.fastOrderMode = s.fastOrderMode;
  f.tokenFlag = s.tokenFlag;
  f.tokenMemberId = s.tokenMemberId;
  f.sameIdentity = s.sameIdentity;
  f.automaticLogon = s.automaticLogon;
}
