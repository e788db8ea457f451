/*
 * Moves the cursor over text to the next '<', either by jumping along the index of tag starts or
 * by handing the text to a sink in runs. Both functions need a block in hand at the start and take
 * further ones themselves.
 */
#include "text.h"

#include "bytes.h"
#include "reference.h"

namespace xml {

bool skipText(Cursor& in)
{
    for (;;) {
        in.moveTo(in.nextTagStart(in.at()));
        if (in.at() != in.blockEnd())
            return true;
        if (!in.refill())
            return false;
    }
}

bool readText(Cursor& in, TextSink& sink)
{
    for (;;) {
        const char* at = in.at();
        if (*at == '<') {
            // The '<' at blockEnd() only marks the end of the block and is not input.
            if (at != in.blockEnd())
                return true;
            if (!in.refill())
                return false;
        } else if (*at == '&') {
            in.advance();
            const ReferenceText reference = readReference(in);
            for (const char c : reference.text())
                sink.add(c);
        } else {
            // A plain run, single spaces between its bytes, the common case.
            const char* stop = plainRunEnd(at);
            const bool plain = (classOf(*stop) & textBreak) != 0;
            if (!plain)
                stop = scanTo(stop, textBreak);
            sink.add(std::string_view(at, static_cast<std::size_t>(stop - at)), plain);
            in.moveTo(stop);
        }
    }
}

}  // namespace xml
