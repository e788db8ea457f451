// The markup other than tags: comments, CDATA sections, processing
// instructions and declarations such as DOCTYPE. Each function starts after
// the bytes that open its construct and passes it whole, or returns what the
// input ended inside.
#pragma once

#include "cursor.h"
#include "sink.h"

namespace xml {

// Where the input ended before a construct was complete.
enum class Unfinished { none, tag, comment, cdata, instruction, doctype };

// After "<!": a comment "<!-- ... -->", or, when it is not one, a declaration.
Unfinished skipComment(Cursor& in);

// After "<!": a CDATA section "<![CDATA[ ... ]]>", its text for sink when
// there is one, or, when it is not one, a declaration.
Unfinished readCdata(Cursor& in, TextSink* sink);

// After "<?": a processing instruction, up to "?>".
Unfinished skipInstruction(Cursor& in);

// After "<!": a declaration such as DOCTYPE, up to its '>', with the quoted
// strings, comments and processing instructions of an internal subset in
// '[' ... ']' passed whole.
Unfinished skipDeclaration(Cursor& in);

// After an opening quote: up to and past the closing quote; false when the
// input ends first or, within a tag, a '<' comes first, which stays in hand.
bool skipQuoted(Cursor& in, int quote, bool inTag);

}  // namespace xml
