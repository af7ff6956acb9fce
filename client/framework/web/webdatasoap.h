#pragma once
// WebDataSOAP: the client's side of the outside business web service. That
// service belongs to another business system (with its own accounts, called
// ledgers) and publishes an interface also named DataService; it is not the
// data service of our own server. The client uses two of its operations: the
// ledger list for the system configuration and the push of a customer that
// has just become a closed deal.
//
// Envelopes follow the same rules as our own SOAP port (SOAP 1.1, document
// style, parameters in the target namespace in declaration order, the answer
// "<operation>Response" holding "Result"), and answers are read the same
// guarded way: no DTD, bounded size, depth and element count. Every failure
// is a WebServiceError with a Chinese text; nothing in an answer can crash
// the client.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace zelkor::client::webdatasoap {

// The interface's GUID, kept for reference.
inline constexpr char kDataServiceGuid[] = "{B9F0A8C2-2040-E112-A2AC-FA06B7732C3D}";
// "%1" is the operation's name.
inline constexpr char kSoapActionPattern[] = "urn:ServiceLibrary-DataService#%1";

// The texts the callers show.
inline const QString kLedgerFetchFailedText = QStringLiteral("获取帐套失败，请检查Web服务器IP和Web服务Port是否正确！");
inline const QString kNoValidLedgerText = QStringLiteral("Web服务器无有效账套，请检查账套列表有效性！");

// The system parameters that locate the service and name the ledger.
inline const QString kWebServerIpParam = QStringLiteral("Web服务器访问IP");
inline const QString kWebServerPortParam = QStringLiteral("Web服务访问Port");
inline const QString kWebLedgerParam = QStringLiteral("Web服务访问帐套");

class DataService
{
public:
    static constexpr int kDefaultTimeoutMs = 20000;
    static constexpr int kMaxAnswerBytes = 16 << 20;
    static constexpr int kMaxDepth = 32;
    static constexpr int kMaxElements = 100000;

    // "Http://" + ip + ":" + port + "/SOAP?service=DataService", both trimmed.
    static QString ServiceAddress(const QString &ip, const QString &port);
    // The service as the system parameters "Web服务器访问IP" and "Web服务访问Port" locate it.
    static DataService FromSystemParams(int timeoutMs = kDefaultTimeoutMs);

    explicit DataService(QString address, int timeoutMs = kDefaultTimeoutMs);

    const QString &address() const { return m_address; }
    static QString namespaceUri();

    // Every call blocks until the answer is read and returns its Result text;
    // any failure throws WebServiceError.
    QString getLedgerInfo(const QString &id);
    QString setClientInfo(const QString &ledgerName, const QString &StrJson);

    // The request and answer forms, apart from the HTTP exchange.
    static QByteArray EncodeRequest(const QString &operation,
                                    const std::vector<std::pair<QString, QString>> &params);
    static QString DecodeResponse(const QString &operation, const QByteArray &answer, int httpStatus);

private:
    QString call(const QString &operation, const std::vector<std::pair<QString, QString>> &params);

    QString m_address;
    int m_timeoutMs;
};

// The answer of getLedgerInfo as the configuration lists it.
struct LedgerList {
    bool noValidLedger = false;  // the service answered "no"
    QStringList names;           // every "maccount_name", in the service's order
};

// Throws WebServiceError when the answer is neither "no" nor a JSON array of ledgers.
LedgerList ParseLedgerList(const QString &answer);

// Pushes one customer (a JSON object, one member per field) to the ledger that
// the system parameter "Web服务访问帐套" names. Throws WebServiceError.
void PushClientInfo(const QString &clientJson, int timeoutMs = DataService::kDefaultTimeoutMs);

} // namespace zelkor::client::webdatasoap
