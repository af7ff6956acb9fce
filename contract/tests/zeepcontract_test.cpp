// The contract's WSDLs read and called by zeep, a standard SOAP client
// library, against the real SOAP endpoint on loopback.
#include "contract/tests/contractserver.h"

#include "testing/testpaths.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace zeepcontract_test {

using zelkor::contract::testing::ContractServer;

// The server is created first because its port goes into the script's address, and it is destroyed
// after the process object.
TEST(ContractOverSoap, ZeepReadsTheWsdlsAndCallsTheWebAndMobileOperations)
{
    ContractServer server;
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {zelkor::testing::sourcePath(QStringLiteral("contract/tests/zeepcontract.py")),
                  QStringLiteral("http://127.0.0.1:%1/SOAP").arg(server.soapPort)});
    // Blocks for at most two minutes and returns false on a timeout or a failed start. This thread
    // runs no event loop meanwhile, so the server has to answer without one.
    ASSERT_TRUE(python.waitForFinished(120000));
    const QString out = QString::fromUtf8(python.readAllStandardOutput());
    const QString err = QString::fromUtf8(python.readAllStandardError());
    ASSERT_EQ(python.exitCode(), 0) << err.toStdString();
    const QStringList expected{
        QStringLiteral("mbGetAccountList: [{\"accountName\":\"演示账套\"},{\"accountName\":\"第二账套\"}]"),
        QStringLiteral("GetAccountList: True 演示账套,第二账套"),
        QStringLiteral("Login: True 12 登录成功！"),
        QStringLiteral("CheckConnect: False 连接的账套无效或不存在！"),
        QStringLiteral("WebQueryClient: 1"),
        QStringLiteral("mbInsertClient: 2"),
    };
    // Trimming drops the final newline, which would otherwise give an empty seventh entry. The
    // script's lines must come in this order.
    EXPECT_EQ(out.trimmed().split(QLatin1Char('\n')), expected) << out.toStdString() << err.toStdString();
}

} // namespace zeepcontract_test
