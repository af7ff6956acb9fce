// The WSDL read and called by a standard SOAP client library: zeep, driven by
// zeepclient.py beside this test, against the real endpoint on loopback.
#include "platform/rpc/soap/tests/soapdemo.h"

#include "testing/testpaths.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace zeep_test {

using namespace zelkor::rpc::soap::demo;

// Runs a Python script as a child process against the WSDL address of a live demo server and
// compares the lines it prints, in order, with the expected ones. The description and the answers
// are thus judged by an independent client.
TEST(SoapWithZeep, AStandardClientReadsTheWsdlAndCalls)
{
    SoapDemoServer server;
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {zelkor::testing::sourcePath(QStringLiteral("platform/rpc/soap/tests/zeepclient.py")),
                  server.url(QStringLiteral("/SOAP?service=SoapDemo&wsdl"))});
    // Waits up to two minutes; the exit code is valid only once the process has finished.
    ASSERT_TRUE(python.waitForFinished(120000));
    const QString out = QString::fromUtf8(python.readAllStandardOutput());
    const QString err = QString::fromUtf8(python.readAllStandardError());
    ASSERT_EQ(python.exitCode(), 0) << err.toStdString();
    // 9007199254740993 is 2^53 + 1, which a double cannot hold, so a detour through one would
    // show.
    const QStringList expected{
        QStringLiteral("Echo: 你好，zeep"),
        QStringLiteral("Divide: 3 2 42"),
        QStringLiteral("Pack: 2 张三 2 张三,packed"),
        QStringLiteral("Item: '第一行\\r\\n第二行' 7 9007199254740993 True 0.5 2026-12-12T11:56:24+00:00 AAF6ZWVw 成交客户"),
        QStringLiteral("Second: second 0 False"),
        QStringLiteral("Ping: None"),
        QStringLiteral("Fault: 账套无效"),
    };
    EXPECT_EQ(out.trimmed().split(QLatin1Char('\n')), expected) << out.toStdString() << err.toStdString();
}

} // namespace zeep_test
