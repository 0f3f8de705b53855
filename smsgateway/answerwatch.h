// Follows the bytes of an answer as they arrive, for two things the runtime
// does not tell: whether the HTTP head was complete, and whether an end tag
// closes another element than the one open (the runtime does not compare
// them).  At such an end tag the watch stops the stream (past the HTTP head
// and through chunked framing), so that reading breaks off exactly there,
// after anything wrong that came earlier.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace velsms {

class AnswerWatch
{
public:
    // How many of these bytes, the next ones of the answer, may be read:
    // all, or those before a mismatched end tag (none once one was found).
    std::size_t admit(const char *data, std::size_t size);

    bool mismatchFound() const { return mismatch_; }
    bool headComplete() const { return part_ != Part::StatusLine && part_ != Part::HeaderLine; }

private:
    enum class Part { StatusLine, HeaderLine, ChunkSize, ChunkData, ChunkEnd, Body, Done };
    enum class Markup {
        Text, TagOpen, StartName, Attributes, DoubleQuoted, SingleQuoted, EmptyTagEnd,
        EndName, EndTail, Declaration, Comment, CData, Doctype, Instruction
    };

    void headByte(char c);
    void endOfHeadLine();
    void chunkSizeByte(char c);
    void markupByte(char c);
    void closeTag();
    void openTag();

    Part part_ = Part::StatusLine;
    Markup markup_ = Markup::Text;
    std::string line_;
    int status_ = 0;
    bool chunked_ = false;
    std::uint64_t chunkLeft_ = 0;
    std::vector<std::string> open_;
    std::string name_;
    std::string tail_;  // the last bytes of a comment, CDATA section or instruction
    std::uint64_t position_ = 0;
    std::uint64_t tagStart_ = 0;
    bool mismatch_ = false;
};

}  // namespace velsms
