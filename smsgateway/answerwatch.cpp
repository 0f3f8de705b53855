/*
 * Follows an HTTP answer byte by byte through its status line, header lines, optional chunked
 * framing and body, and passes every body byte to a small markup scanner. The scanner keeps a
 * stack of open element names and sets the mismatch flag at an end tag that names something other
 * than the innermost open element. It skips comments, CDATA sections, declarations and
 * instructions. position_ counts bytes across every admit() call, so tagStart_ can give the stream
 * offset of the offending end tag's '<', and admit() lets through only the bytes before it.
 */
#include "answerwatch.h"

#include <cstdlib>
#include <strings.h>

namespace velsms {
namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool endsWith(const std::string &s, const char *suffix)
{
    const std::string_view tail(suffix);
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Keeps only the last few bytes, enough to recognise an ending like "]]>".
void remember(std::string &tail, char c)
{
    // Only the last three bytes are kept, e.g. after "ab]]>" tail holds "]]>", which is enough for
    // the longest ending checked.
    tail += c;
    if (tail.size() > 3)
        tail.erase(0, tail.size() - 3);
}

}  // namespace

std::size_t AnswerWatch::admit(const char *data, std::size_t size)
{
    // Once a mismatch is known nothing more is admitted, so the reader stays stopped.
    if (mismatch_)
        return 0;
    // Stream offset of data[0]; position_ keeps counting over earlier calls.
    const std::uint64_t first = position_;
    for (std::size_t i = 0; i < size && !mismatch_; ++i, ++position_) {
        const char c = data[i];
        switch (part_) {
        case Part::StatusLine:
        case Part::HeaderLine:
            headByte(c);
            break;
        case Part::ChunkSize:
            chunkSizeByte(c);
            break;
        case Part::ChunkData:
            markupByte(c);
            // chunkLeft_ counts the chunk's data bytes still due; at zero the line break after the
            // chunk is expected.
            if (--chunkLeft_ == 0)
                part_ = Part::ChunkEnd;
            break;
        case Part::ChunkEnd:
            // Everything up to the newline after a chunk, "\r" included, is skipped.
            if (c == '\n')
                part_ = Part::ChunkSize;
            break;
        case Part::Body:
            markupByte(c);
            break;
        case Part::Done:
            // After the document element is complete, the rest is admitted unchecked.
            return size;
        }
    }
    if (!mismatch_)
        return size;
    // Example: first = 100 and the mismatched end tag's '<' at offset 130 gives 30 bytes. If that
    // '<' lay in an earlier call's data, nothing of this call is admitted.
    return tagStart_ > first ? static_cast<std::size_t>(tagStart_ - first) : 0;
}

void AnswerWatch::headByte(char c)
{
    // A '<' as the very first byte means the answer has no head, so the byte is treated as markup
    // at once.
    if (part_ == Part::StatusLine && line_.empty() && c == '<') {
        part_ = Part::Body;  // no HTTP head at all
        markupByte(c);
        return;
    }
    if (c != '\n') {
        // '\r' is dropped and a line keeps at most 8192 bytes; the rest of a longer line is lost.
        if (c != '\r' && line_.size() < 8192)
            line_ += c;
        return;
    }
    endOfHeadLine();
    line_.clear();
}

void AnswerWatch::endOfHeadLine()
{
    if (part_ == Part::StatusLine) {
        const std::size_t space = line_.find(' ');
        // The status is the number after the first space, e.g. "HTTP/1.1 200 OK" gives 200; a line
        // without a space gives 0.
        status_ = space == std::string::npos ? 0 : std::atoi(line_.c_str() + space + 1);
        part_ = Part::HeaderLine;
        return;
    }
    if (!line_.empty()) {
        const std::size_t colon = line_.find(':');
        // The name must be exactly the 17 letters of "Transfer-Encoding" in any case, and the
        // value must contain "chunked" in lower case.
        if (colon != std::string::npos && !strncasecmp(line_.c_str(), "Transfer-Encoding", colon)
            && colon == 17 && line_.find("chunked", colon) != std::string::npos)
            chunked_ = true;
        return;
    }
    // An empty line ends a head. After a 1xx status such as 100 the next status line is awaited,
    // and any chunked flag is forgotten.
    if (status_ >= 100 && status_ < 200) {  // an interim head; the real one follows
        part_ = Part::StatusLine;
        chunked_ = false;
        return;
    }
    part_ = chunked_ ? Part::ChunkSize : Part::Body;
}

void AnswerWatch::chunkSizeByte(char c)
{
    if (c != '\n') {
        if (c != '\r' && line_.size() < 64)
            line_ += c;
        return;
    }
    // The size is hexadecimal and read up to the first non-hex byte, e.g. "1a;ext" gives 26. Size
    // 0 marks the last chunk, so nothing after it is followed.
    chunkLeft_ = std::strtoull(line_.c_str(), nullptr, 16);
    line_.clear();
    part_ = chunkLeft_ ? Part::ChunkData : Part::Done;
}

void AnswerWatch::openTag()
{
    open_.push_back(name_);
    markup_ = Markup::Text;
}

void AnswerWatch::closeTag()
{
    // An end tag with no element open also counts as a mismatch.
    if (open_.empty() || open_.back() != name_) {
        mismatch_ = true;
        return;
    }
    open_.pop_back();
    markup_ = Markup::Text;
    if (open_.empty())
        part_ = Part::Done;  // the document element is complete
}

void AnswerWatch::markupByte(char c)
{
    switch (markup_) {
    case Markup::Text:
        if (c == '<') {
            markup_ = Markup::TagOpen;
            // position_ is this byte's own offset, since the loop in admit() advances it only
            // after each byte.
            tagStart_ = position_;
        }
        break;
    case Markup::TagOpen:
        // The byte after '<' decides the kind of markup; "< " and "<>" fall back to text.
        name_.clear();
        tail_.clear();
        if (c == '/')
            markup_ = Markup::EndName;
        else if (c == '?')
            markup_ = Markup::Instruction;
        else if (c == '!')
            markup_ = Markup::Declaration;
        else if (isBlank(c) || c == '>')
            markup_ = Markup::Text;
        else {
            name_ = c;
            markup_ = Markup::StartName;
        }
        break;
    case Markup::StartName:
        if (isBlank(c))
            markup_ = Markup::Attributes;
        else if (c == '/')
            markup_ = Markup::EmptyTagEnd;
        else if (c == '>')
            openTag();
        else
            name_ += c;
        break;
    case Markup::Attributes:
        // Inside quoted attribute values '/' and '>' do not end the tag.
        if (c == '"')
            markup_ = Markup::DoubleQuoted;
        else if (c == '\'')
            markup_ = Markup::SingleQuoted;
        else if (c == '/')
            markup_ = Markup::EmptyTagEnd;
        else if (c == '>')
            openTag();
        break;
    case Markup::DoubleQuoted:
        if (c == '"')
            markup_ = Markup::Attributes;
        break;
    case Markup::SingleQuoted:
        if (c == '\'')
            markup_ = Markup::Attributes;
        break;
    case Markup::EmptyTagEnd:
        // "/>" closes an empty element. With no element open it was the whole document, so the
        // document is done. A '/' not followed by '>' returns to the attributes.
        if (c == '>') {
            markup_ = Markup::Text;
            if (open_.empty())
                part_ = Part::Done;
        } else {
            markup_ = Markup::Attributes;
        }
        break;
    case Markup::EndName:
        if (isBlank(c))
            markup_ = Markup::EndTail;
        else if (c == '>')
            closeTag();
        else
            name_ += c;
        break;
    case Markup::EndTail:
        if (c == '>')
            closeTag();
        else if (!isBlank(c))
            mismatch_ = true;  // an end tag holds nothing but its name
        break;
    case Markup::Declaration:
        tail_ += c;
        // The bytes after "<!" are gathered until they equal "--" or "[CDATA[", or stop being a
        // prefix of either. For example, "<!D" becomes a doctype, which is skipped up to the next
        // '>', and "<!>" is plain text.
        if (tail_ == "--")
            markup_ = Markup::Comment;
        else if (tail_ == "[CDATA[")
            markup_ = Markup::CData;
        else if (std::string_view("--").substr(0, tail_.size()) != tail_
                 && std::string_view("[CDATA[").substr(0, tail_.size()) != tail_)
            markup_ = c == '>' ? Markup::Text : Markup::Doctype;
        if (markup_ != Markup::Declaration)
            tail_.clear();
        break;
    case Markup::Comment:
        remember(tail_, c);
        // tail_ was cleared on entering the comment, so the "--" that opened it cannot be part of
        // its end.
        if (endsWith(tail_, "-->"))
            markup_ = Markup::Text;
        break;
    case Markup::CData:
        remember(tail_, c);
        if (endsWith(tail_, "]]>"))
            markup_ = Markup::Text;
        break;
    case Markup::Doctype:
        if (c == '>')
            markup_ = Markup::Text;
        break;
    case Markup::Instruction:
        remember(tail_, c);
        // An instruction such as "<?xml ...?>" ends at "?>".
        if (endsWith(tail_, "?>"))
            markup_ = Markup::Text;
        break;
    }
}

}  // namespace velsms
