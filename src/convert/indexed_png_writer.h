// The PNG writer's old place, for the host files that still include it
// here; they are to include png/indexed_png_writer.h.
#pragma once
#include "png/indexed_png_writer.h"
