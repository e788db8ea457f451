// The text between tags.
#pragma once

#include "cursor.h"
#include "sink.h"

namespace xml {

// Passes text up to the next '<'; false at the end of the input.
bool skipText(Cursor& in);

// Decodes text up to the next '<' into sink: references as what they stand
// for, every other byte as it stands. False at the end of the input.
bool readText(Cursor& in, TextSink& sink);

}  // namespace xml
