// How the library reads the gateway's answers: return values, texts,
// balances, SOAP faults, envelopes, headers and references.
#include <QtTest>

#include "gatewaytest.h"
#include "soapanswers.h"

using answers::envelope11;
using answers::envelope12;
using answers::http;
using answers::response;
using answers::returned;

namespace {

// Spliced into a single element's start tag, so that xsi:type or xsi:nil resolves on that element
// alone.
const std::string xsiDeclaration = "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"";
const std::string xsdDeclaration = "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\"";

// <validateUserResponse> holding the given content, in a 200 answer.
std::string validateAnswer(const std::string &content)
{
    // The content supplies the return child, or nothing at all when the row tests a missing one.
    return http(200, envelope11(response("validateUser", content)));
}

std::string userInfoAnswer(const std::string &content)
{
    return http(200, envelope11(response("getUserInfo", content)));
}

}  // namespace

// Each test queues one answer on the mock, calls a library entry point, and compares its result
// code and, for text calls, the bytes written to the buffer.
class TestAnswers : public QObject
{
    Q_OBJECT

    GatewayFixture gateway;

    // The credentials are fixed; only the queued answer changes between rows.
    int validate(const std::string &answer)
    {
        gateway.mock->answer(answer);
        return validateUser("acct", "secret");
    }

private slots:
    // QtTest runs init before every row of a data-driven test, so each row starts from the
    // fixture's reset state.
    void init() { gateway.reset(); }

    // A return value must be a single 32-bit decimal after trimming blanks. Every row that breaks
    // this expects -104, and empty, nil or missing values read as 0.
    void integerResult_data()
    {
        QTest::addColumn<std::string>("content");
        QTest::addColumn<int>("result");
        const std::string ns = answers::gatewayNamespace;
        QTest::newRow("one") << returned("validateUser", "1") << 1;
        QTest::newRow("negative") << returned("validateUser", "-3") << -3;
        QTest::newRow("blanks and line breaks around") << returned("validateUser", " \n 1\t\r\n") << 1;
        QTest::newRow("empty reads 0") << returned("validateUser", "") << 0;
        QTest::newRow("empty element reads 0") << std::string("<ns:validateUserReturn/>") << 0;
        // xsi:nil="true" reads as 0, like an empty value.
        QTest::newRow("nil reads 0") << "<ns:validateUserReturn " + xsiDeclaration + " xsi:nil=\"true\"/>" << 0;
        QTest::newRow("two numbers") << returned("validateUser", "1 2") << -104;
        QTest::newRow("hexadecimal") << returned("validateUser", "0x1") << -104;
        QTest::newRow("fraction") << returned("validateUser", "1.0") << -104;
        // 4294967297 is 2^32 + 1, which would read as 1 if cut to 32 bits; the row expects -104
        // instead.
        QTest::newRow("beyond 32 bits") << returned("validateUser", "4294967297") << -104;
        QTest::newRow("typed int") << "<ns:validateUserReturn " + xsiDeclaration + " " + xsdDeclaration
                + " xsi:type=\"xsd:int\">4</ns:validateUserReturn>"
                                   << 4;
        // The type prefix is resolved through its namespace, so s:short counts as a schema type
        // just like xsd:int.
        QTest::newRow("typed short, other prefix") << "<ns:validateUserReturn " + xsiDeclaration
                + " xmlns:s=\"http://www.w3.org/2001/XMLSchema\" xsi:type=\"s:short\">5</ns:validateUserReturn>"
                                                   << 5;
        // Numeric text under xsi:type string is refused, so the declared type is checked and not
        // only the text.
        QTest::newRow("typed string") << "<ns:validateUserReturn " + xsiDeclaration + " " + xsdDeclaration
                + " xsi:type=\"xsd:string\">1</ns:validateUserReturn>"
                                      << -104;
        QTest::newRow("return child missing") << std::string() << 0;
        // Only the first return child counts: 6 is read and 7 is ignored.
        QTest::newRow("return child twice, the first counts")
            << returned("validateUser", "6") + returned("validateUser", "7") << 6;
        // Unknown children are skipped, along with any nested content.
        QTest::newRow("unexpected children around")
            << "<ns:note>x<b>y</b></ns:note>" + returned("validateUser", "2") + "<other/>" << 2;
        // Matching goes by namespace URI, so a default namespace works like the ns prefix.
        QTest::newRow("default namespace") << "<validateUserReturn xmlns=\"" + ns + "\">3</validateUserReturn>" << 3;
        // A return element in no namespace or in another namespace is skipped, leaving the value
        // missing, which reads as 0.
        QTest::newRow("no namespace is skipped") << std::string("<validateUserReturn>3</validateUserReturn>") << 0;
        QTest::newRow("other namespace is skipped")
            << std::string("<o:validateUserReturn xmlns:o=\"urn:other\">3</o:validateUserReturn>") << 0;
        // An unknown child carrying mustUnderstand gives -108, the same code as the MustUnderstand
        // fault and the mustUnderstand header rows.
        QTest::newRow("unexpected child marked mustUnderstand")
            << "<x:extra xmlns:x=\"urn:x\" xmlns:soapenv=\"" + answers::soap11Namespace
                + "\" soapenv:mustUnderstand=\"1\"/>" + returned("validateUser", "1")
            << -108;
        // A stray child in the envelope namespace gives -103, not a skip.
        QTest::newRow("unexpected child in the envelope namespace") << "<soapenv:Body/>" + returned("validateUser", "1")
                                                                    << -103;
        // A mismatched end tag gives -105, as it does in the faults and envelopes rows.
        QTest::newRow("end tag does not match") << std::string("<ns:validateUserReturn>1</ns:other>") << -105;
    }

    void integerResult()
    {
        QFETCH(std::string, content);
        QFETCH(int, result);
        QCOMPARE(validate(validateAnswer(content)), result);
    }

    // Text results come back as UTF-8. Escaped markup is unescaped, nested markup is copied as
    // written, and character references are decoded.
    void textResult_data()
    {
        QTest::addColumn<std::string>("content");
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("plain") << returned("getUserInfo", "user=acct") << QByteArray("user=acct");
        QTest::newRow("escaped markup") << returned("getUserInfo", "&lt;remainFee&gt;5&lt;/remainFee&gt;")
                                        << QByteArray("<remainFee>5</remainFee>");
        QTest::newRow("nested markup") << returned("getUserInfo", "<remainFee>5</remainFee>")
                                       << QByteArray("<remainFee>5</remainFee>");
        QTest::newRow("character references") << returned("getUserInfo", "&#20013;&#x6587;")
                                              << QByteArray("\xE4\xB8\xAD\xE6\x96\x87");
        QTest::newRow("UTF-8 characters") << returned("getUserInfo", "\xE4\xB8\xAD\xE6\x96\x87")
                                          << QByteArray("\xE4\xB8\xAD\xE6\x96\x87");
        QTest::newRow("beyond U+FFFF") << returned("getUserInfo", "\xF0\x9F\x98\x80") << QByteArray("\xF0\x9F\x98\x80");
        // Two references to the halves of a surrogate pair are joined into the same four-byte
        // character as the direct row above.
        QTest::newRow("surrogate pair as two references") << returned("getUserInfo", "&#55357;&#56832;")
                                                          << QByteArray("\xF0\x9F\x98\x80");
        QTest::newRow("decimal reference of six digits") << returned("getUserInfo", "a&#128512;b")
                                                         << QByteArray("a\xF0\x9F\x98\x80" "b");
        QTest::newRow("hexadecimal reference of five digits") << returned("getUserInfo", "a&#x1F600;b")
                                                              << QByteArray("a\xF0\x9F\x98\x80" "b");
        // 1114111 is 0x10FFFF, the highest code point, and is kept.
        QTest::newRow("decimal reference of seven digits") << returned("getUserInfo", "&#1114111;")
                                                           << QByteArray("\xF4\x8F\xBF\xBF");
        QTest::newRow("adjacent references at the end") << returned("getUserInfo", "a&#128512;&#20013;")
                                                        << QByteArray("a\xF0\x9F\x98\x80\xE4\xB8\xAD");
        // One past 0x10FFFF, or a reference to zero, becomes U+FFFD, whose UTF-8 bytes are EF BF
        // BD.
        QTest::newRow("reference beyond U+10FFFF") << returned("getUserInfo", "a&#1114112;b")
                                                   << QByteArray("a\xEF\xBF\xBD" "b");
        QTest::newRow("reference to zero") << returned("getUserInfo", "a&#0;b") << QByteArray("a\xEF\xBF\xBD" "b");
        // No digits, a letter after the digits, or no closing semicolon: each of these is left as
        // literal text.
        QTest::newRow("malformed references stay") << returned("getUserInfo", "a&#;b&#12x;c&#65 d")
                                                   << QByteArray("a&#;b&#12x;c&#65 d");
        // Empty, nil and missing all give result 0 and an empty buffer.
        QTest::newRow("empty") << returned("getUserInfo", "") << QByteArray();
        QTest::newRow("nil") << "<ns:getUserInfoReturn " + xsiDeclaration + " xsi:nil=\"true\"/>" << QByteArray();
        QTest::newRow("missing") << std::string() << QByteArray();
    }

    void textResult()
    {
        QFETCH(std::string, content);
        QFETCH(QByteArray, text);
        TextBuffer buffer;
        gateway.mock->answer(userInfoAnswer(content));
        QCOMPARE(getUserInfo("acct", "secret", buffer.address()), 0);
        QCOMPARE(QByteArray::fromStdString(buffer.text()), text);
    }

    // getReceivedMsg hands back one byte per character: its low 8 bits, and
    // '?' where those are zero, which would end the text.
    void receivedMessageBytes_data()
    {
        QTest::addColumn<std::string>("value");
        QTest::addColumn<QByteArray>("bytes");
        // 233 is 0xE9, so its byte is E9; 20013 is 0x4E2D, whose low byte is 0x2D.
        QTest::newRow("Latin-1 and Chinese") << std::string("a&#233;&#20013;") << QByteArray("a\xE9\x2D");
        // The input is decoded first: the two UTF-8 bytes for U+00E9 give the single byte E9.
        QTest::newRow("UTF-8 character") << std::string("a\xC3\xA9") << QByteArray("a\xE9");
        // 128513 is 0x1F601, so only 0x01 is kept.
        QTest::newRow("six-digit reference") << std::string("a&#128513;b") << QByteArray("a\x01" "b");
        // 128512 is 0x1F600 and 0x100 also ends in 0x00, so both become '?'.
        QTest::newRow("low 8 bits zero") << std::string("a&#128512;b&#x100;c") << QByteArray("a?b?c");
        QTest::newRow("malformed reference") << std::string("a&#;b") << QByteArray("a&#;b");
    }

    void receivedMessageBytes()
    {
        QFETCH(std::string, value);
        QFETCH(QByteArray, bytes);
        TextBuffer buffer;
        // Message index 1 is passed; the mock answers the same whatever the index.
        gateway.mock->answer(http(200, envelope11(response("getReceivedMsg", returned("getReceivedMsg", value)))));
        QCOMPARE(getReceivedMsg("acct", "secret", 1, buffer.address()), 0);
        QCOMPARE(QByteArray::fromStdString(buffer.text()), bytes);
    }

    // A reference cut by the chunks of the transfer (the runtime refills its
    // buffer in between) is read whole.
    void referenceAcrossChunks()
    {
        const std::string body = envelope11(response("getUserInfo", returned("getUserInfo", "a&#128512;b")));
        // The cut falls right after "&#128", so the first chunk ends inside the digits and the
        // second begins with "512;".
        const std::size_t cut = body.find("&#128") + 5;
        std::string chunked;
        for (const std::string &piece : {body.substr(0, cut), body.substr(cut)}) {
            char size[16];
            // Chunk sizes are written in hexadecimal; a 300-byte piece is announced as "12c".
            std::snprintf(size, sizeof size, "%zx\r\n", piece.size());
            chunked += size + piece + "\r\n";
        }
        // A zero-size chunk followed by an empty line ends the chunked body.
        chunked += "0\r\n\r\n";
        TextBuffer buffer;
        // Written by hand, because http() always sends Content-Length.
        gateway.mock->answer("HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nTransfer-Encoding: chunked\r\n"
                             "Connection: close\r\n\r\n" + chunked);
        QCOMPARE(getUserInfo("acct", "secret", buffer.address()), 0);
        QCOMPARE(QByteArray::fromStdString(buffer.text()), QByteArray("a\xF0\x9F\x98\x80" "b"));
    }

    // getBalance reads remainFee from the account text, whether it is escaped or nested. No
    // remainFee, or no text at all, gives -1, while an empty remainFee gives 0.
    void balance_data()
    {
        QTest::addColumn<std::string>("accountText");
        QTest::addColumn<int>("balance");
        QTest::newRow("escaped tags") << std::string("&lt;user&gt;a&lt;/user&gt;&lt;remainFee&gt;250&lt;/remainFee&gt;") << 250;
        QTest::newRow("nested tags") << std::string("<user>a</user><remainFee>250</remainFee>") << 250;
        QTest::newRow("no balance") << std::string("&lt;user&gt;a&lt;/user&gt;") << -1;
        QTest::newRow("empty balance") << std::string("<remainFee></remainFee>") << 0;
        QTest::newRow("negative") << std::string("<remainFee>-25</remainFee>") << -25;
        // A leading blank is accepted and the fraction is dropped: 37.5 reads as 37.
        QTest::newRow("fraction") << std::string("<remainFee> 37.5</remainFee>") << 37;
        QTest::newRow("no account text") << std::string() << -1;
    }

    void balance()
    {
        QFETCH(std::string, accountText);
        QFETCH(int, balance);
        // An empty accountText leaves out the return child entirely rather than sending an empty
        // one.
        const std::string content = accountText.empty() ? std::string() : returned("getUserInfo", accountText);
        gateway.mock->answer(userInfoAnswer(content));
        QCOMPARE(getBalance("acct", "secret"), balance);
    }

    void faults_data()
    {
        QTest::addColumn<std::string>("answer");
        QTest::addColumn<int>("result");
        const std::string env11 = answers::soap11Namespace;
        // A faultcode's prefix is resolved through its namespace, so e:Server with e bound to SOAP
        // 1.1 gives -102, just like soapenv:Server.
        QTest::newRow("Server") << answers::fault11("soapenv:Server") << -102;
        QTest::newRow("Server, another prefix for the envelope namespace")
            << http(500, envelope11("<e:Fault xmlns:e=\"" + env11 + "\"><faultcode>e:Server</faultcode></e:Fault>"))
            << -102;
        QTest::newRow("Client") << answers::fault11("soapenv:Client") << -101;
        QTest::newRow("MustUnderstand") << answers::fault11("soapenv:MustUnderstand") << -108;
        QTest::newRow("VersionMismatch") << answers::fault11("soapenv:VersionMismatch") << -132;
        // A dotted code is not treated as Server; it gives -112.
        QTest::newRow("dotted code") << answers::fault11("soapenv:Server.Busy") << -112;
        QTest::newRow("code outside the envelope namespace")
            << answers::fault11("o:Server\" xmlns:o=\"urn:other") << -112;
        // A fault with no faultcode gives -102, like Server.
        QTest::newRow("faultstring only")
            << http(500, envelope11("<soapenv:Fault><faultstring>x</faultstring></soapenv:Fault>")) << -102;
        // The HTTP status does not decide: a Client fault gives -101 under 200, 400 or 500.
        QTest::newRow("fault with status 200")
            << http(200, envelope11("<soapenv:Fault><faultcode>soapenv:Client</faultcode></soapenv:Fault>")) << -101;
        QTest::newRow("fault with status 400")
            << http(400, envelope11("<soapenv:Fault><faultcode>soapenv:Client</faultcode></soapenv:Fault>")) << -101;
        // In SOAP 1.2, Sender gives the same code as Client, and Receiver the same as Server.
        QTest::newRow("SOAP 1.2 Sender")
            << http(500, envelope12("<env:Fault><env:Code><env:Value>env:Sender</env:Value></env:Code>"
                                    "<env:Reason><env:Text>x</env:Text></env:Reason></env:Fault>"))
            << -101;
        // Only the top Value counts; the Sender subcode does not change the Receiver result.
        QTest::newRow("SOAP 1.2 Receiver with subcode")
            << http(500, envelope12("<env:Fault><env:Code><env:Value>env:Receiver</env:Value><env:Subcode>"
                                    "<env:Value>env:Sender</env:Value></env:Subcode></env:Code></env:Fault>"))
            << -102;
        QTest::newRow("SOAP 1.2 Reason only")
            << http(500, envelope12("<env:Fault><env:Reason><env:Text>x</env:Text></env:Reason></env:Fault>")) << -102;
        // The fault is complete, but the mismatched Body end tag still gives -105.
        QTest::newRow("fault whose body end tag does not match")
            << http(500, "<soapenv:Envelope xmlns:soapenv=\"" + env11 + "\"><soapenv:Body><soapenv:Fault><faultcode>"
                         "soapenv:Server</faultcode></soapenv:Fault></soapenv:Bogy></soapenv:Envelope>")
            << -105;
        // A body that ends before the Body and Envelope close gives -99.
        QTest::newRow("fault cut short")
            << http(500, "<soapenv:Envelope xmlns:soapenv=\"" + env11 + "\"><soapenv:Body><soapenv:Fault><faultcode>"
                         "soapenv:Server</faultcode></soapenv:Fault>")
            << -99;
    }

    void faults()
    {
        QFETCH(std::string, answer);
        QFETCH(int, result);
        TextBuffer buffer;
        gateway.mock->answer(answer);
        QCOMPARE(getUserInfo("acct", "secret", buffer.address()), result);
        // A fault never writes into the caller's buffer.
        QVERIFY(buffer.isUntouched());
    }

    // A SOAP 1.2 envelope is read like a 1.1 one. Bodies that are not an envelope in a known
    // namespace, empty ones included, give -132, the same code as VersionMismatch.
    void envelopes_data()
    {
        QTest::addColumn<std::string>("answer");
        QTest::addColumn<int>("result");
        const std::string body = response("validateUser", returned("validateUser", "1"));
        const std::string env11 = answers::soap11Namespace;
        QTest::newRow("SOAP 1.2 envelope") << http(200, envelope12(body)) << 1;
        QTest::newRow("HTML page") << http(200, "<html><body>Welcome</body></html>", {}, "text/html") << -132;
        QTest::newRow("plain text") << http(200, "service unavailable", {}, "text/plain") << -132;
        QTest::newRow("empty 500") << http(500, "") << -132;
        QTest::newRow("empty 200") << http(200, "") << -132;
        QTest::newRow("XML that is no envelope") << http(200, "<?xml version=\"1.0\"?><result>1</result>") << -132;
        QTest::newRow("Envelope in another namespace")
            << http(200, "<e:Envelope xmlns:e=\"urn:other\"><e:Body>" + body + "</e:Body></e:Envelope>") << -132;
        // An Envelope with no Body, an empty Body, or an unexpected element in the Body gives
        // -103.
        QTest::newRow("no Body") << http(200, "<e:Envelope xmlns:e=\"" + env11 + "\">" + body + "</e:Envelope>") << -103;
        QTest::newRow("another element and no fault")
            << http(200, envelope11("<ns:other xmlns:ns=\"" + answers::gatewayNamespace + "\"/>")) << -103;
        QTest::newRow("empty Body") << http(200, envelope11("")) << -103;
        QTest::newRow("unknown element after the response") << http(200, envelope11(body + "<x:extra xmlns:x=\"urn:x\"/>"))
                                                            << -103;
        // An independent typed element after the response is accepted, unlike the untyped unknown
        // element in the row above.
        QTest::newRow("independent int after the response")
            << http(200, envelope11(body + "<n " + xsiDeclaration + " " + xsdDeclaration + " xsi:type=\"xsd:int\">2</n>"))
            << 1;
        // A mustUnderstand header entry with no actor, or with the "next" actor, gives -108; one
        // for another actor is ignored.
        QTest::newRow("mustUnderstand header entry for this receiver")
            << http(200, envelope11(body, "<h:auth xmlns:h=\"urn:h\" soapenv:mustUnderstand=\"1\">x</h:auth>")) << -108;
        QTest::newRow("mustUnderstand header entry for the next actor")
            << http(200, envelope11(body, "<h:auth xmlns:h=\"urn:h\" soapenv:mustUnderstand=\"1\" "
                                          "soapenv:actor=\"http://www.w3.org/2003/05/soap-envelope/role/next\">x</h:auth>"))
            << -108;
        QTest::newRow("mustUnderstand header entry for another actor")
            << http(200, envelope11(body, "<h:auth xmlns:h=\"urn:h\" soapenv:mustUnderstand=\"1\" "
                                          "soapenv:actor=\"urn:someone-else\">x</h:auth>"))
            << 1;
        // Header entries without mustUnderstand are skipped, nested content included.
        QTest::newRow("header entries skipped") << http(200, envelope11(body, "<h:info xmlns:h=\"urn:h\"><a>1</a></h:info>"))
                                                << 1;
        QTest::newRow("envelope end tag does not match")
            << http(200, "<e:Envelope xmlns:e=\"" + env11 + "\"><e:Body>" + body + "</e:Body></e:Envelop>") << -105;
    }

    void envelopes()
    {
        QFETCH(std::string, answer);
        QFETCH(int, result);
        QCOMPARE(validate(answer), result);
    }

    // SOAP 1.1 multi-reference answers.
    void references_data()
    {
        QTest::addColumn<std::string>("body");
        QTest::addColumn<int>("result");
        const std::string ns = answers::gatewayNamespace;
        // Referenced elements sit beside the response inside Body, so bodies here are built from
        // these parts instead of validateAnswer.
        const std::string open = "<ns:validateUserResponse xmlns:ns=\"" + ns + "\">";
        const std::string close = "</ns:validateUserResponse>";
        QTest::newRow("return child refers to a later element")
            << open + "<ns:validateUserReturn href=\"#v\"/>" + close + "<value id=\"v\">5</value>" << 5;
        QTest::newRow("return child refers to an earlier typed element")
            << open + "<value id=\"v\" " + xsiDeclaration + " " + xsdDeclaration
                + " xsi:type=\"xsd:int\">5</value><ns:validateUserReturn href=\"#v\"/>" + close
            << 5;
        // An untyped element that comes before the reference is not kept, so the reference fails
        // as though the id were missing.
        QTest::newRow("an earlier untyped element is not kept")
            << open + "<value id=\"v\">5</value><ns:validateUserReturn href=\"#v\"/>" + close << -118;
        QTest::newRow("response element refers to a later one of its name")
            << "<ns:validateUserResponse xmlns:ns=\"" + ns + "\" href=\"#r\"/><ns:validateUserResponse xmlns:ns=\"" + ns
                + "\" id=\"r\"><ns:validateUserReturn>6</ns:validateUserReturn></ns:validateUserResponse>"
            << 6;
        // A response reference must lead to an element with the response's own name; another name
        // gives -103.
        QTest::newRow("response element refers to a later one of another name")
            << "<ns:validateUserResponse xmlns:ns=\"" + ns + "\" href=\"#r\"/><ns:other xmlns:ns=\"" + ns
                + "\" id=\"r\"><ns:validateUserReturn>6</ns:validateUserReturn></ns:other>"
            << -103;
        QTest::newRow("reference to a missing id") << open + "<ns:validateUserReturn href=\"#v\"/>" + close << -118;
        // Numeric text typed as string through a reference gives -119, where the same value given
        // directly gives -104.
        QTest::newRow("one id for two types")
            << open + "<value id=\"v\" " + xsiDeclaration + " " + xsdDeclaration
                + " xsi:type=\"xsd:string\">5</value><ns:validateUserReturn href=\"#v\"/>" + close
            << -119;
        QTest::newRow("references through two levels")
            << "<ns:validateUserResponse xmlns:ns=\"" + ns + "\" href=\"#r\"/><ns:validateUserResponse xmlns:ns=\"" + ns
                + "\" id=\"r\"><ns:validateUserReturn href=\"#v\"/></ns:validateUserResponse><value id=\"v\">7</value>"
            << 7;
        // An id names one element; a second element with it is refused.
        QTest::newRow("one id on two later elements")
            << open + "<ns:validateUserReturn href=\"#v\"/>" + close + "<value id=\"v\">5</value><value id=\"v\">6</value>"
            << -117;
        // ... except by an unexpected child, which is skipped like any other
        // that cannot be read.
        QTest::newRow("skipped child repeating the response element's id")
            << "<ns:validateUserResponse xmlns:ns=\"" + ns + "\" href=\"#r\"/><ns:validateUserResponse xmlns:ns=\"" + ns
                + "\" id=\"r\"><ns:validateUserReturn>6</ns:validateUserReturn><ns:other id=\"r\">7</ns:other>"
                  "</ns:validateUserResponse>"
            << 6;
        QTest::newRow("return child's id repeated after the response")
            << open + "<ns:validateUserReturn id=\"a\">1</ns:validateUserReturn>" + close + "<n id=\"a\" "
                + xsiDeclaration + " " + xsdDeclaration + " xsi:type=\"xsd:int\">2</n>"
            << -117;
        // Duplicate ids are refused even when no href points at them.
        QTest::newRow("one id on two bytes")
            << open + "<ns:validateUserReturn>1</ns:validateUserReturn>" + close + "<b id=\"x\" " + xsiDeclaration + " "
                + xsdDeclaration + " xsi:type=\"xsd:byte\">1</b><b id=\"x\" " + xsiDeclaration + " " + xsdDeclaration
                + " xsi:type=\"xsd:byte\">2</b>"
            << -117;
        QTest::newRow("one id on two texts")
            << open + "<ns:validateUserReturn>1</ns:validateUserReturn>" + close + "<s id=\"x\" " + xsiDeclaration + " "
                + xsdDeclaration + " xsi:type=\"xsd:string\">a</s><s id=\"x\" " + xsiDeclaration + " " + xsdDeclaration
                + " xsi:type=\"xsd:string\">b</s>"
            << -117;
    }

    void references()
    {
        QFETCH(std::string, body);
        QFETCH(int, result);
        // The body goes straight into the envelope because referenced elements have to sit outside
        // the response.
        QCOMPARE(validate(http(200, envelope11(body))), result);
    }

    // A text result given by reference, with references to characters in it.
    void textByReference()
    {
        TextBuffer buffer;
        // The target comes after the response and is typed as string; the reference to a character
        // inside it is decoded as it is in direct text.
        const std::string body = response("getUserInfo", "<ns:getUserInfoReturn href=\"#t\"/>") + "<t id=\"t\" "
            + xsiDeclaration + " " + xsdDeclaration + " xsi:type=\"xsd:string\">a&#128512;b</t>";
        gateway.mock->answer(http(200, envelope11(body)));
        QCOMPARE(getUserInfo("acct", "secret", buffer.address()), 0);
        QCOMPARE(QByteArray::fromStdString(buffer.text()), QByteArray("a\xF0\x9F\x98\x80" "b"));
    }

    // A fault whose children repeat an id is refused like any other answer.
    void faultRepeatingAnId()
    {
        TextBuffer buffer;
        gateway.mock->answer(http(500, envelope11("<soapenv:Fault><faultstring id=\"a\">x</faultstring>"
                                                  "<faultcode id=\"a\">soapenv:Server</faultcode></soapenv:Fault>")));
        // The duplicate id wins over the Server faultcode: -117 instead of -102.
        QCOMPARE(getUserInfo("acct", "secret", buffer.address()), -117);
        QVERIFY(buffer.isUntouched());
    }
};

// Supplies main() with a QCoreApplication; the .moc include is needed because the Q_OBJECT class
// is declared in this .cpp.
QTEST_GUILESS_MAIN(TestAnswers)
#include "tst_velsms_answers.moc"
