// What every test of the library against the mock gateway shares.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "mockgateway.h"
#include "velsms.h"

// A fresh mock for each test, with the library's settings pointing at it.
struct GatewayFixture
{
    std::unique_ptr<MockGateway> mock;

    void reset()
    {
        mock = std::make_unique<MockGateway>();
        setProxy("", 0, "", "");
        setWebService(mock->url().c_str());
    }
};

// The caller's text buffer, with a guard zone after the 2048 bytes the
// library may use.
class TextBuffer
{
public:
    static constexpr char untouched = '#';

    TextBuffer() : bytes_(2 * VELSMS_TEXT_BUFFER, untouched), pointer_(bytes_.data()) {}
    char **address() { return &pointer_; }
    std::string text() const { return std::string(bytes_.data()); }
    bool isUntouched() const
    {
        for (char c : bytes_)
            if (c != untouched)
                return false;
        return true;
    }
    bool guardZoneIntact() const
    {
        for (std::size_t i = VELSMS_TEXT_BUFFER; i < bytes_.size(); ++i)
            if (bytes_[i] != untouched)
                return false;
        return true;
    }

private:
    std::vector<char> bytes_;
    char *pointer_;
};
