// The media pack: the one object through which a window reads a sub-file whose kind it does
// not know in advance. It recognises the data by its first bytes, hands it to the matching
// handler and forwards every later request to that handler.
#pragma once

#include "media/media_handler.h"
