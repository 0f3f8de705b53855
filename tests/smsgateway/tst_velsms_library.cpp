// The library as a program loads it: dlopen with RTLD_NOW | RTLD_LOCAL, the 13
// functions and nothing else of ours visible, missing arguments refused before
// any connection, and the setters.
#include <QtTest>

#include <dlfcn.h>

#include <functional>

#include "gatewaytest.h"
#include "soapanswers.h"

namespace {

// The thirteen names the library must export. allFunctionsResolve looks up each one with dlsym,
// and nothingElseVisible expects exactly these plus runtimeCallbacks in the dynamic symbol table,
// so a new export has to be added here or that test fails.
const QStringList exportedFunctions = {
    "getBalance", "getReceipt", "getReceivedMsg", "getTimelySendStatus", "getUserInfo",
    "modifyPassword", "releaseAll", "sendBatchMessage", "sendMessage", "sendTimelyMessage",
    "setProxy", "setWebService", "validateUser"};

// The names through which the gSOAP runtime calls back into the library.
const QStringList runtimeCallbacks = {
    "namespaces", "soap_getelement", "soap_putelement", "soap_markelement", "soap_delelement",
    "soap_dupelement", "soap_getfault(soap*)", "soap_putfault(soap*)", "soap_serializefault(soap*)",
    "soap_faultcode(soap*)", "soap_faultsubcode(soap*)", "soap_faultstring(soap*)", "soap_faultdetail(soap*)",
    "soap_fault_subcode(soap*)", "soap_fault_string(soap*)", "soap_fault_detail(soap*)",
    "soap_getheader(soap*)", "soap_putheader(soap*)", "soap_serializeheader(soap*)"};

using TwoTexts = int (*)(const char *, const char *);
using ThreeTexts = int (*)(const char *, const char *, const char *);
using FourTexts = int (*)(const char *, const char *, const char *, const char *);
using FiveTexts = int (*)(const char *, const char *, const char *, const char *, const char *);
using TwoTextsOut = int (*)(const char *, const char *, char **);
using ThreeTextsOut = int (*)(const char *, const char *, const char *, char **);
using TextsIntOut = int (*)(const char *, const char *, int, char **);
using FourTextsOut = int (*)(const char *, const char *, const char *, const char *, char **);
using SetProxy = int (*)(const char *, int, const char *, const char *);
using OneText = int (*)(const char *);
using NoArgument = int (*)();

}  // namespace

// The library is opened with dlopen, not linked, so every call goes through a pointer from
// resolve. The handle lives from initTestCase to cleanupTestCase, while init gives each test
// function a new MockGateway and points the library at it.
class TestLibrary : public QObject
{
    Q_OBJECT

    void *library = nullptr;
    // Replaced by init before each test function, which is why connectionCount can be compared
    // with absolute numbers such as 0 and 3.
    std::unique_ptr<MockGateway> mock;  // this program does not link the library

    // The cast is unchecked, so the alias named at the call site must match the exported
    // signature. dlsym yields a null pointer for a name the library does not export.
    template <class Function>
    Function resolve(const char *name)
    {
        return reinterpret_cast<Function>(dlsym(library, name));
    }

private slots:
    void initTestCase()
    {
        // RTLD_NOW binds every undefined symbol at load, so a missing dependency fails here and
        // not at the first call. RTLD_LOCAL keeps the library's symbols out of the global scope,
        // as for a program that loads it, so only dlsym on this handle finds them.
        library = dlopen(VELSMS_LIBRARY_FILE, RTLD_NOW | RTLD_LOCAL);
        // When dlopen returns null, dlerror gives the loader's reason, which becomes the failure
        // message.
        QVERIFY2(library, dlerror());
    }

    void cleanupTestCase()
    {
        // The handle is null when initTestCase failed, and dlclose is only given a handle that
        // dlopen returned.
        if (library)
            dlclose(library);
    }

    void init()
    {
        // The old mock is destroyed and a new one made, so counts and answers from an earlier test
        // function do not carry over.
        mock = std::make_unique<MockGateway>();
        // The endpoint is set again because the mock is new each time and because
        // settersReturnZero and nullUrlKeepsTheEndpoint change the library's settings. Setting it
        // here keeps each test function independent of the order the functions run in.
        resolve<OneText>("setWebService")(mock->url().c_str());
        // Empty host, user and password with port 0 are passed so that the proxy settersReturnZero
        // sets is not the one in force for the next test.
        resolve<SetProxy>("setProxy")("", 0, "", "");
    }

    void allFunctionsResolve()
    {
        // dlsym on this handle searches the library and the libraries it depends on. Converting
        // the names to Latin-1 bytes loses nothing, since they are all ASCII.
        for (const QString &name : exportedFunctions)
            QVERIFY2(dlsym(library, name.toLatin1().constData()), qPrintable(name));
    }

    void nothingElseVisible()
    {
        // nm is looked up on PATH. Where it is missing, the test is skipped, not failed.
        const QString nm = QStandardPaths::findExecutable("nm");
        if (nm.isEmpty())
            QSKIP("nm is not installed");
        QProcess process;
        // -D reads the dynamic symbol table, which is what dlopen and dlsym see. -C demangles, so
        // the C++ callbacks appear with parameter lists such as soap_getfault(soap*).
        // --defined-only leaves out symbols the library imports.
        process.start(nm, {"-D", "-C", "--defined-only", VELSMS_LIBRARY_FILE});
        // Waits thirty seconds at most, so a hung nm fails the test instead of blocking it.
        QVERIFY(process.waitForFinished(30000));
        QCOMPARE(process.exitCode(), 0);
        QStringList visible;
        for (const QString &line : QString::fromLocal8Bit(process.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts)) {
            // A line has the form "address type name", e.g. "0000000000012340 T
            // getBalance@@VELSMS_1". section(' ', 2) keeps everything from the third field on, so
            // a demangled name with a space stays whole; section('@', 0, 0) then cuts off the
            // version suffix.
            const QString symbol = line.section(' ', 2).section('@', 0, 0);
            // The version node VELSMS_1 is listed as a defined symbol of its own and is not a
            // function. Lines with fewer than three fields give an empty name.
            if (!symbol.isEmpty() && symbol != "VELSMS_1")
                visible << symbol;
        }
        // Both lists are sorted so nm's output order does not matter. The comparison then fails on
        // any extra, missing or repeated name.
        QStringList expected = exportedFunctions + runtimeCallbacks;
        visible.sort();
        expected.sort();
        QCOMPARE(visible, expected);
    }

    // A missing required argument returns -200 at once: no connection.
    void missingArgument_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<int>("expected");
        // Each row's name is both its label and its key into the calls map in missingArgument, so
        // a row added here needs an entry there spelled the same. expected defaults to -200, the
        // code for a refused argument.
        auto add = [](const char *name, int expected = -200) { QTest::newRow(name) << QString(name) << expected; };
        add("getBalance account");
        add("getBalance password");
        add("getReceipt account");
        add("getReceipt password");
        add("getReceipt taskID");
        // The "outText" rows pass a null char** as the out parameter. The "buffer" rows instead
        // pass the address of a null char*, a place to write that holds no buffer.
        add("getReceipt outText");
        add("getReceipt buffer");
        add("getReceivedMsg account");
        add("getReceivedMsg password");
        add("getReceivedMsg outText");
        add("getTimelySendStatus account");
        add("getTimelySendStatus password");
        add("getTimelySendStatus outText");
        add("getUserInfo account");
        add("getUserInfo password");
        add("getUserInfo outText");
        add("getUserInfo buffer");
        add("modifyPassword account");
        add("modifyPassword oldPassword");
        add("modifyPassword newPassword");
        add("sendBatchMessage account");
        add("sendBatchMessage destmobile");
        add("sendBatchMessage msgText");
        add("sendMessage password");
        add("sendMessage destmobile");
        add("sendMessage msgText");
        add("sendTimelyMessage account");
        add("sendTimelyMessage sendDateTime");
        add("sendTimelyMessage destmobile");
        add("sendTimelyMessage msgText");
        add("validateUser account");
        add("validateUser password");
    }

    void missingArgument()
    {
        QFETCH(QString, call);
        QFETCH(int, expected);
        // Handed to the calls that have an out parameter. The lambdas capture it by reference, so
        // isUntouched afterwards sees whatever the refused call might have written.
        TextBuffer buffer;
        char *noBuffer = nullptr;
        // Only the entry for the current row runs. resolve is called inside the lambdas, so
        // building the whole map looks up no symbol.
        const std::map<QString, std::function<int()>> calls = {
            {"getBalance account", [&] { return resolve<TwoTexts>("getBalance")(nullptr, "p"); }},
            {"getBalance password", [&] { return resolve<TwoTexts>("getBalance")("a", nullptr); }},
            {"getReceipt account", [&] { return resolve<ThreeTextsOut>("getReceipt")(nullptr, "p", "1", buffer.address()); }},
            {"getReceipt password", [&] { return resolve<ThreeTextsOut>("getReceipt")("a", nullptr, "1", buffer.address()); }},
            {"getReceipt taskID", [&] { return resolve<ThreeTextsOut>("getReceipt")("a", "p", nullptr, buffer.address()); }},
            {"getReceipt outText", [&] { return resolve<ThreeTextsOut>("getReceipt")("a", "p", "1", nullptr); }},
            {"getReceipt buffer", [&] { return resolve<ThreeTextsOut>("getReceipt")("a", "p", "1", &noBuffer); }},
            {"getReceivedMsg account", [&] { return resolve<TextsIntOut>("getReceivedMsg")(nullptr, "p", 0, buffer.address()); }},
            {"getReceivedMsg password", [&] { return resolve<TextsIntOut>("getReceivedMsg")("a", nullptr, 0, buffer.address()); }},
            {"getReceivedMsg outText", [&] { return resolve<TextsIntOut>("getReceivedMsg")("a", "p", 0, nullptr); }},
            {"getTimelySendStatus account",
             [&] { return resolve<FourTextsOut>("getTimelySendStatus")(nullptr, "p", "f", "t", buffer.address()); }},
            {"getTimelySendStatus password",
             [&] { return resolve<FourTextsOut>("getTimelySendStatus")("a", nullptr, "f", "t", buffer.address()); }},
            {"getTimelySendStatus outText",
             [&] { return resolve<FourTextsOut>("getTimelySendStatus")("a", "p", nullptr, nullptr, nullptr); }},
            {"getUserInfo account", [&] { return resolve<TwoTextsOut>("getUserInfo")(nullptr, "p", buffer.address()); }},
            {"getUserInfo password", [&] { return resolve<TwoTextsOut>("getUserInfo")("a", nullptr, buffer.address()); }},
            {"getUserInfo outText", [&] { return resolve<TwoTextsOut>("getUserInfo")("a", "p", nullptr); }},
            {"getUserInfo buffer", [&] { return resolve<TwoTextsOut>("getUserInfo")("a", "p", &noBuffer); }},
            {"modifyPassword account", [&] { return resolve<ThreeTexts>("modifyPassword")(nullptr, "o", "n"); }},
            {"modifyPassword oldPassword", [&] { return resolve<ThreeTexts>("modifyPassword")("a", nullptr, "n"); }},
            {"modifyPassword newPassword", [&] { return resolve<ThreeTexts>("modifyPassword")("a", "o", nullptr); }},
            {"sendBatchMessage account", [&] { return resolve<FourTexts>("sendBatchMessage")(nullptr, "p", "1", "m"); }},
            {"sendBatchMessage destmobile", [&] { return resolve<FourTexts>("sendBatchMessage")("a", "p", nullptr, "m"); }},
            {"sendBatchMessage msgText", [&] { return resolve<FourTexts>("sendBatchMessage")("a", "p", "1", nullptr); }},
            {"sendMessage password", [&] { return resolve<FourTexts>("sendMessage")("a", nullptr, "1", "m"); }},
            {"sendMessage destmobile", [&] { return resolve<FourTexts>("sendMessage")("a", "p", nullptr, "m"); }},
            {"sendMessage msgText", [&] { return resolve<FourTexts>("sendMessage")("a", "p", "1", nullptr); }},
            {"sendTimelyMessage account", [&] { return resolve<FiveTexts>("sendTimelyMessage")(nullptr, "p", "t", "1", "m"); }},
            {"sendTimelyMessage sendDateTime",
             [&] { return resolve<FiveTexts>("sendTimelyMessage")("a", "p", nullptr, "1", "m"); }},
            {"sendTimelyMessage destmobile", [&] { return resolve<FiveTexts>("sendTimelyMessage")("a", "p", "t", nullptr, "m"); }},
            {"sendTimelyMessage msgText", [&] { return resolve<FiveTexts>("sendTimelyMessage")("a", "p", "t", "1", nullptr); }},
            {"validateUser account", [&] { return resolve<TwoTexts>("validateUser")(nullptr, "p"); }},
            {"validateUser password", [&] { return resolve<TwoTexts>("validateUser")("a", nullptr); }},
        };
        // std::map::at throws for a row name with no entry, which ends the test function with an
        // exception instead of a plain mismatch.
        QCOMPARE(calls.at(call)(), expected);
        QVERIFY(buffer.isUntouched());
        // Zero connections shows that the argument was refused before the library contacted the
        // gateway.
        QCOMPARE(mock->connectionCount(), 0);
    }

    // Arguments that may be null or empty still make the call.
    void optionalArguments()
    {
        TextBuffer buffer;
        // Each answer is given to the mock right before the call meant to read it, so the three
        // pairs must stay in this order.
        mock->answer(answers::success("getReceivedMsg", "m"));
        // A param of 0 is accepted, not treated as missing.
        QCOMPARE(resolve<TextsIntOut>("getReceivedMsg")("a", "p", 0, buffer.address()), 0);
        mock->answer(answers::success("getTimelySendStatus", "s"));
        // Both times are null here. They are optional, unlike the out pointer, and the request
        // then leaves them out.
        QCOMPARE(resolve<FourTextsOut>("getTimelySendStatus")("a", "p", nullptr, nullptr, buffer.address()), 0);
        mock->answer(answers::success("validateUser", "1"));
        // An empty password is sent, not refused. validateUser returns the number the answer
        // carries, here 1.
        QCOMPARE(resolve<TwoTexts>("validateUser")("a", ""), 1);
        // One connection per call: three calls, three connections.
        QCOMPARE(mock->connectionCount(), 3);
    }

    void settersReturnZero()
    {
        // Both setters accept null and still report 0. nullUrlKeepsTheEndpoint looks more closely
        // at the null URL.
        QCOMPARE(resolve<OneText>("setWebService")(nullptr), 0);
        QCOMPARE(resolve<OneText>("setWebService")("http://127.0.0.1:1/x"), 0);
        QCOMPARE(resolve<SetProxy>("setProxy")(nullptr, 0, nullptr, nullptr), 0);
        QCOMPARE(resolve<SetProxy>("setProxy")("proxy.example", 3128, "u", "p"), 0);
        // releaseAll takes no arguments and also reports 0. init sets the endpoint and proxy again
        // before the next test function.
        QCOMPARE(resolve<NoArgument>("releaseAll")(), 0);
    }

    // A null URL changes nothing: the call still reaches the gateway.
    void nullUrlKeepsTheEndpoint()
    {
        // init has just pointed the library at the mock, so an answer of 1 from the mock shows
        // that the null URL left that endpoint in place.
        resolve<OneText>("setWebService")(nullptr);
        mock->answer(answers::success("validateUser", "1"));
        QCOMPARE(resolve<TwoTexts>("validateUser")("a", "p"), 1);
    }
};

// Generates a main that runs the test class under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestLibrary)
#include "tst_velsms_library.moc"
