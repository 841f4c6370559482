/*
 * Holds the pipeline's single state, built on first use; a reset replaces it, so keep no reference
 * across one.
 */
#include "workstation/trades/pipeline/trade_pipeline_hooks.h"

namespace {
std::unique_ptr<TradePipelineState>& Instance() {
  static std::unique_ptr<TradePipelineState> instance = std::make_unique<TradePipelineState>();
  return instance;
}
}  // namespace

TradePipelineState& TradePipeline() { return *Instance(); }
void ResetTradePipeline() { Instance() = std::make_unique<TradePipelineState>(); }
