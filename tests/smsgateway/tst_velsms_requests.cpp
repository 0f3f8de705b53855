// What the gateway receives: request line, head, envelope and each
// operation's request element with its children in order.
#include <QtTest>

#include <functional>

#include "gatewaytest.h"
#include "requestview.h"
#include "soapanswers.h"

namespace {

using Children = QList<QPair<QString, QString>>;

// One row of the table that eachOperation walks. It holds the exported function, the request
// element it should send, that element's children as name and text in order, the canned answer,
// the return value expected from it, and a lambda making the call.
struct Operation
{
    const char *function;
    // Differs from function only for getBalance, which sends a getUserInfo request and reads the
    // balance out of the answer.
    QString element;
    Children children;
    std::string answer;
    // For the functions that return text through an out parameter this is 0. For the others it is
    // the number carried in the answer, e.g. 7 for sendMessage.
    int expected;
    // Receives the address of exchangeOnce's TextBuffer. Calls without an out parameter ignore it.
    std::function<int(char **)> invoke;
};

// A function-local static, built on the first call and kept for the run. eachOperation_data stores
// row indices into it, so its order must stay as it is.
const std::vector<Operation> &operations()
{
    // In the getBalance row the answer text holds escaped markup; unescaped, it reads
    // <remainFee>12</remainFee>, from which the library takes 12 as the balance. In the
    // getReceivedMsg row, the int 5 is sent as the text "5".
    static const std::vector<Operation> table = {
        {"validateUser", "validateUser", {{"account", "acct"}, {"password", "secret"}},
         answers::success("validateUser", "1"), 1, [](char **) { return validateUser("acct", "secret"); }},
        {"modifyPassword", "modifyPassword", {{"account", "acct"}, {"oldPassword", "old"}, {"newPassword", "new"}},
         answers::success("modifyPassword", "1"), 1,
         [](char **) { return modifyPassword("acct", "old", "new"); }},
        {"sendMessage", "sendMessage",
         {{"account", "acct"}, {"password", "secret"}, {"destmobile", "13800000000"}, {"msgText", "hi"}},
         answers::success("sendMessage", "7"), 7,
         [](char **) { return sendMessage("acct", "secret", "13800000000", "hi"); }},
        {"sendBatchMessage", "sendBatchMessage",
         {{"account", "acct"}, {"password", "secret"}, {"destmobile", "138,139"}, {"msgText", "hi"}},
         answers::success("sendBatchMessage", "8"), 8,
         [](char **) { return sendBatchMessage("acct", "secret", "138,139", "hi"); }},
        {"sendTimelyMessage", "sendTimelyMessage",
         {{"account", "acct"},
          {"password", "secret"},
          {"sendDateTime", "2024-05-01 08:00:00"},
          {"destmobile", "138"},
          {"msgText", "hi"}},
         answers::success("sendTimelyMessage", "9"), 9,
         [](char **) { return sendTimelyMessage("acct", "secret", "2024-05-01 08:00:00", "138", "hi"); }},
        {"getReceivedMsg", "getReceivedMsg", {{"account", "acct"}, {"password", "secret"}, {"param", "5"}},
         answers::success("getReceivedMsg", "m"), 0, [](char **out) { return getReceivedMsg("acct", "secret", 5, out); }},
        {"getReceipt", "getReceipt", {{"account", "acct"}, {"password", "secret"}, {"taskID", "42"}},
         answers::success("getReceipt", "r"), 0, [](char **out) { return getReceipt("acct", "secret", "42", out); }},
        {"getTimelySendStatus", "getTimelySendStatus",
         {{"account", "acct"}, {"password", "secret"}, {"datetime_from", "2024-05-01"}, {"datetime_to", "2024-05-02"}},
         answers::success("getTimelySendStatus", "s"), 0,
         [](char **out) { return getTimelySendStatus("acct", "secret", "2024-05-01", "2024-05-02", out); }},
        {"getUserInfo", "getUserInfo", {{"account", "acct"}, {"password", "secret"}},
         answers::success("getUserInfo", "u"), 0, [](char **out) { return getUserInfo("acct", "secret", out); }},
        {"getBalance", "getUserInfo", {{"account", "acct"}, {"password", "secret"}},
         answers::success("getUserInfo", "&lt;remainFee&gt;12&lt;/remainFee&gt;"), 12,
         [](char **) { return getBalance("acct", "secret"); }},
    };
    return table;
}

}  // namespace

// Links the library and calls its functions directly. GatewayFixture supplies the mock; each test
// pairs one canned answer with one call and then inspects the single request the mock recorded.
class TestRequests : public QObject
{
    Q_OBJECT

    GatewayFixture gateway;

    // Sets the answer before invoking, so the mock has it when the call connects. The return value
    // goes to result. The recorded request is returned, or a default ReceivedRequest with a
    // warning when none arrived.
    ReceivedRequest exchangeOnce(const std::string &answer, const std::function<int(char **)> &invoke, int *result)
    {
        // Lives only for this exchange. Whatever the call writes into it is dropped, since these
        // tests look at the request.
        TextBuffer buffer;
        gateway.mock->answer(answer);
        *result = invoke(buffer.address());
        ReceivedRequest request;
        if (!gateway.mock->takeRequest(request))
            qWarning("the mock received no request");
        return request;
    }

private slots:
    // Runs before every test function and every data row. hostWithoutDefaultPort sets a proxy and
    // another URL, which must not reach the tests after it.
    void init() { gateway.reset(); }

    void eachOperation_data()
    {
        QTest::addColumn<int>("row");
        // Rows carry an index, not the Operation itself. The row name is the exported function's
        // name, so a failure names e.g. getBalance.
        for (int i = 0; i < int(operations().size()); ++i)
            QTest::newRow(operations()[i].function) << i;
    }

    void eachOperation()
    {
        QFETCH(int, row);
        const Operation &op = operations()[row];
        int result = 0;
        const ReceivedRequest request = exchangeOnce(op.answer, op.invoke, &result);

        QCOMPARE(result, op.expected);
        // Every operation posts to the same path over HTTP/1.1. Only the body element tells one
        // function from another.
        QCOMPARE(request.requestLine, std::string("POST /VelsmsPlatform/services/BusinessService HTTP/1.1"));
        // The header value is a pair of double quotes with nothing between them.
        QCOMPARE(request.header("SOAPAction"), std::string("\"\""));
        const RequestView view = viewRequest(request.body);
        QVERIFY(view.wellFormed);
        // There must be exactly one element inside the SOAP Body, in the gateway namespace.
        QCOMPARE(view.bodyElementCount, 1);
        QCOMPARE(view.operationNamespace, QString::fromStdString(answers::gatewayNamespace));
        QCOMPARE(view.operation, op.element);
        // The operation element carries no attributes at all, so neither xsi:type nor
        // encodingStyle.
        QCOMPARE(view.operationAttributeCount, 0);
        Children children;
        for (const RequestChild &child : view.children) {
            QCOMPARE(child.namespaceUri, QString::fromStdString(answers::gatewayNamespace));
            QCOMPARE(child.attributeCount, 0);
            children << qMakePair(child.name, child.text);
        }
        // Pairs are compared in order, so a child that is added, dropped, renamed or moved fails
        // this check.
        QCOMPARE(children, op.children);
    }

    void requestHead()
    {
        int result = 0;
        const ReceivedRequest request =
            exchangeOnce(answers::success("validateUser", "1"), [](char **) { return validateUser("a", "p"); }, &result);

        QStringList names;
        for (const auto &header : request.headers)
            names << QString::fromStdString(header.first);
        // Names and their order are compared exactly, so a header added anywhere fails here.
        QCOMPARE(names, QStringList({"Host", "User-Agent", "Content-Type", "Content-Length", "Connection", "SOAPAction"}));
        // The mock's port appears in Host because it is not 80.
        QCOMPARE(request.header("Host"), "127.0.0.1:" + std::to_string(gateway.mock->port()));
        QCOMPARE(request.header("User-Agent"), std::string("gSOAP/2.7"));
        QCOMPARE(request.header("Content-Type"), std::string("text/xml; charset=utf-8"));
        QCOMPARE(request.header("Connection"), std::string("close"));
        // Content-Length must equal the byte length of the body as received.
        QCOMPARE(request.header("Content-Length"), std::to_string(request.body.size()));
    }

    // Port 80 is left out of Host, any other port written.
    void hostWithoutDefaultPort()
    {
        // The proxy is the mock, while the URL names a host with no port. The request still goes
        // to the mock, and Host is taken from the URL; with no port given, the default 80 is
        // implied and not written.
        setProxy("127.0.0.1", gateway.mock->port(), nullptr, nullptr);
        setWebService("http://gateway.example/VelsmsPlatform/services/BusinessService");
        int result = 0;
        const ReceivedRequest request =
            exchangeOnce(answers::success("validateUser", "1"), [](char **) { return validateUser("a", "p"); }, &result);
        QCOMPARE(result, 1);
        QCOMPARE(request.header("Host"), std::string("gateway.example"));
    }

    void envelopeShape()
    {
        int result = 0;
        const ReceivedRequest request =
            exchangeOnce(answers::success("validateUser", "1"), [](char **) { return validateUser("a", "p"); }, &result);

        // rfind with position 0 can only match at the start, so this is a starts-with check: the
        // XML declaration, one newline, then the envelope start tag followed by a space.
        QVERIFY(request.body.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<SOAP-ENV:Envelope ", 0) == 0);
        const RequestView view = viewRequest(request.body);
        QCOMPARE(view.envelopeNamespace, QString::fromStdString(answers::soap11Namespace));
        // The five namespace declarations must appear in this order. ns1 is the prefix the
        // operation and its children use, as the search for ns1:validateUser below shows.
        QCOMPARE(view.declaredPrefixes, QStringList({"SOAP-ENV", "SOAP-ENC", "xsi", "xsd", "ns1"}));
        QCOMPARE(view.envelopeAttributeCount, 0);
        QVERIFY(!view.hasHeader);
        // A plain text search, so neither name may appear anywhere in the body.
        QVERIFY(request.body.find("encodingStyle") == std::string::npos);
        QVERIFY(request.body.find("xsi:type") == std::string::npos);
        // The operation's first child follows its start tag with no white space between them.
        QVERIFY(request.body.find("<ns1:validateUser><ns1:account>a</ns1:account>") != std::string::npos);
        // Non-ASCII input leaves as numeric character references, as the argumentForms rows show,
        // so no byte of the body may reach 0x80.
        for (unsigned char c : request.body)
            QVERIFY2(c < 0x80, "the request must be pure ASCII");
    }

    // How arguments appear in the request: left out, empty, converted.
    void argumentForms_data()
    {
        // call indexes the calls vector in argumentForms. element is the qualified name rawContent
        // searches for. raw is the exact text between its tags, or "<absent>" where the element is
        // not sent.
        QTest::addColumn<int>("call");
        QTest::addColumn<QString>("element");
        QTest::addColumn<QString>("raw");

        QTest::newRow("null start time is left out") << 0 << "ns1:datetime_from" << "<absent>";
        QTest::newRow("null end time is left out") << 0 << "ns1:datetime_to" << "<absent>";
        QTest::newRow("empty account sent empty") << 1 << "ns1:account" << "";
        QTest::newRow("param 0 sent") << 2 << "ns1:param" << "0";
        QTest::newRow("negative param") << 3 << "ns1:param" << "-7";
        // taskID keeps the integer at the front: "12ab" gives 12, "ab" gives 0 and " -3" gives -3
        // once the blank is skipped.
        QTest::newRow("taskID digits then letters") << 4 << "ns1:taskID" << "12";
        QTest::newRow("taskID letters only") << 5 << "ns1:taskID" << "0";
        QTest::newRow("taskID blank and sign") << 6 << "ns1:taskID" << "-3";
        // account is sent byte by byte. 0xB0 becomes &#176;, and the three bytes of a UTF-8
        // character become three references: 0xE4 is 228, 0xB8 is 184 and 0xAD is 173.
        QTest::newRow("account byte 0xB0") << 7 << "ns1:account" << "&#176;";
        QTest::newRow("account bytes of a UTF-8 character") << 8 << "ns1:account" << "&#228;&#184;&#173;";
        // msgText is read as UTF-8, so the same three bytes make one character reference, followed
        // by the 1.
        QTest::newRow("message Chinese character") << 9 << "ns1:msgText" << "&#20013;1";
        QTest::newRow("message line break") << 10 << "ns1:msgText" << "a&#xD;&#xA;b";
        QTest::newRow("message markup, tab and quote") << 11 << "ns1:msgText" << "&amp;&lt;&gt;\t\"";
        // A character above U+FFFF is written as a single reference, not as a surrogate pair.
        QTest::newRow("message beyond U+FFFF") << 12 << "ns1:msgText" << "&#128512;";
        // The invalid byte 0xFF becomes U+FFFD, written as 65533.
        QTest::newRow("message invalid UTF-8") << 13 << "ns1:msgText" << "a&#65533;b";
        QTest::newRow("empty message") << 14 << "ns1:msgText" << "";
        // A UTF-8-encoded surrogate is invalid, so each of its three bytes becomes its own U+FFFD.
        QTest::newRow("message with encoded surrogates") << 15 << "ns1:msgText" << "&#65533;&#65533;&#65533;a";
    }

    void argumentForms()
    {
        QFETCH(int, call);
        QFETCH(QString, element);
        QFETCH(QString, raw);
        // A function-local static, built once for all rows. Its order must match the call column
        // of argumentForms_data.
        static const std::vector<std::function<int(char **)>> calls = {
            [](char **out) { return getTimelySendStatus("a", "p", nullptr, nullptr, out); },
            [](char **) { return validateUser("", "p"); },
            [](char **out) { return getReceivedMsg("a", "p", 0, out); },
            [](char **out) { return getReceivedMsg("a", "p", -7, out); },
            [](char **out) { return getReceipt("a", "p", "12ab", out); },
            [](char **out) { return getReceipt("a", "p", "ab", out); },
            [](char **out) { return getReceipt("a", "p", " -3", out); },
            [](char **) { return validateUser("\xB0", "p"); },
            [](char **) { return validateUser("\xE4\xB8\xAD", "p"); },
            [](char **) { return sendMessage("a", "p", "1", "\xE4\xB8\xAD" "1"); },
            [](char **) { return sendMessage("a", "p", "1", "a\r\nb"); },
            [](char **) { return sendMessage("a", "p", "1", "&<>\t\""); },
            [](char **) { return sendMessage("a", "p", "1", "\xF0\x9F\x98\x80"); },
            [](char **) { return sendMessage("a", "p", "1", "a\xFF" "b"); },
            [](char **) { return sendMessage("a", "p", "1", ""); },
            [](char **) { return sendMessage("a", "p", "1", "\xED\xA0\xBD" "a"); },
        };
        int result = 0;
        // A 500 answer with an empty body makes every call end the same way, whatever the
        // function, so one answer serves all rows.
        const ReceivedRequest request = exchangeOnce(answers::http(500, ""), calls[call], &result);
        QCOMPARE(result, -132);  // the empty answer does not matter here
        // The body is searched as text, so the check sees references and entities exactly as they
        // were written.
        QCOMPARE(QString::fromStdString(rawContent(request.body, element.toStdString())), raw);
    }

    // Missing times leave the other children in their order.
    void timelyStatusWithoutTimes()
    {
        int result = 0;
        // Only the start time is null. datetime_from is left out, while datetime_to keeps its
        // place after password.
        const ReceivedRequest request = exchangeOnce(
            answers::success("getTimelySendStatus", "s"),
            [](char **out) { return getTimelySendStatus("a", "p", nullptr, "2024-05-02", out); }, &result);
        QCOMPARE(result, 0);
        QStringList names;
        for (const RequestChild &child : viewRequest(request.body).children)
            names << child.name;
        QCOMPARE(names, QStringList({"account", "password", "datetime_to"}));
    }
};

// Generates a main that runs the test class under a QCoreApplication.
QTEST_GUILESS_MAIN(TestRequests)
#include "tst_velsms_requests.moc"
