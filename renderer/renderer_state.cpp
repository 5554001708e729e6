#include "renderer_state.h"

namespace texmap {

TRendererState Renderer;

}  // namespace texmap
