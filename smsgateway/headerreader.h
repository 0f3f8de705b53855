// The optional SOAP header of an answer.
#pragma once

struct soap;

namespace velsms {

// Skips the header's entries with their content, except an entry marked
// mustUnderstand that is addressed to this receiver: no actor (or role), or
// the "next" one of either SOAP version.  Returns the runtime's error code.
int readAnswerHeader(struct soap *soap);

}  // namespace velsms
