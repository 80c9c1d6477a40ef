/*
 * Allocates the objects in a fixed order, each step turning a failed allocation into its own fatal
 * message. Terminate never returns, so a later step can rely on the earlier ones having succeeded.
 * It also copes with a half-built state, since it resets empty pointers harmlessly and reads the
 * list's count only if the list exists.
 */
#include "model/state_setup.h"

#include <new>

#include "model/terminate.h"

namespace vantorel {

void CreateLongLivedObjects(AppState& state) {
  try {
    state.ReadBuffer = MakeIoBuffer(kReadBufferSize);
  } catch (const std::bad_alloc&) {
    Terminate(state, BoxType::Error, "Not enough memory for basic allocations !");
  }
  try {
    state.Comparison = std::make_unique<ComparisonList>(&state.Ui, kListChunk, kListChunk);
  } catch (const std::bad_alloc&) {
    Terminate(state, BoxType::Error, "Not enough memory to initialize internal list !");
  }
  // Needs the list created just above.
  state.Comparison->MaxFiles = 268304399;
  try {
    state.Scratch = std::make_unique<ScratchEntry>();
  } catch (const std::bad_alloc&) {
    Terminate(state, BoxType::Error, "Not enough memory for temp. object !");
  }
  try {
    state.DisplayIndex = std::make_unique<ChunkList<FileEntry>>(&state.Ui, kListChunk, kListChunk);
  } catch (const std::bad_alloc&) {
    Terminate(state, BoxType::Error, "Not enough memory to initialize internal index list !");
  }
  try {
    state.IncludeMask = std::make_unique<TWild>();
  } catch (const std::bad_alloc&) {
    Terminate(state, BoxType::Error, "Not enough memory for Include Wildcard !");
  }
  for (auto& mask : state.ExcludeMasks) {
    try {
      mask = std::make_unique<TWild>();
    } catch (const std::bad_alloc&) {
      Terminate(state, BoxType::Error, "Not enough memory for Exclude Wildcard !");
    }
  }
  // The count starts at zero although each slot already holds an object.
  state.ExcludeCount = 0;
}

}  // namespace vantorel
