// One gateway operation: send the request element, read the answer, and tell
// how it went.
#pragma once

struct soap;

namespace velsms {

class CallContext;

class OutgoingElement
{
public:
    virtual ~OutgoingElement() = default;
    virtual void mark(struct soap *soap) const = 0;
    virtual int write(struct soap *soap) const = 0;
};

class IncomingElement
{
public:
    virtual ~IncomingElement() = default;
    virtual void reset(struct soap *soap) = 0;
    virtual bool read(struct soap *soap) = 0;
    virtual long typeNumber() const = 0;
    virtual const char *tag() const = 0;
};

// Adapters for the message classes soapcpp2 generates.
template <class Message>
class RequestElement final : public OutgoingElement
{
public:
    RequestElement(const Message &message, const char *tag) : message_(message), tag_(tag) {}
    void mark(struct soap *soap) const override { message_.soap_serialize(soap); }
    int write(struct soap *soap) const override { return message_.soap_out(soap, tag_, -1, ""); }

private:
    const Message &message_;
    const char *tag_;
};

template <class Message>
class ResponseElement final : public IncomingElement
{
public:
    ResponseElement(Message &message, const char *tag) : message_(message), tag_(tag) {}
    void reset(struct soap *soap) override { message_.soap_default(soap); }
    bool read(struct soap *soap) override { return message_.soap_in(soap, tag_, nullptr) != nullptr; }
    long typeNumber() const override { return message_.soap_type(); }
    const char *tag() const override { return tag_; }

private:
    Message &message_;
    const char *tag_;
};

// Performs the exchange on the call's context with its endpoint and an empty
// SOAPAction.  Returns 0, or the error in the documented numbering.
int exchange(CallContext &call, const OutgoingElement &request, IncomingElement &response);

// The answer half alone, on a context whose input is already set up.
// Returns the runtime's own error code.
int receiveAnswer(struct soap *soap, IncomingElement &response);

}  // namespace velsms
