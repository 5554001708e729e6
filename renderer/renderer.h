// Everything the window and the command line use of the renderer.
#pragma once

#include "draw_polygon.h"
#include "fillers.h"
#include "float_error.h"
#include "raster.h"
#include "scan_lines.h"
#include "texture.h"
#include "vertices.h"
#include "view.h"
