// Moved to convert/ (indexed_png_writer.h, and png_reader.h for reading a
// screen back); this forwarding header goes once the hosts include those.
#pragma once
#include "convert/indexed_png_writer.h"
#include "convert/png_reader.h"
