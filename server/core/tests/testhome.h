#pragma once
// A server home folder for tests: a temporary folder with the template
// EModel.fmd beside Corvane.ini, and (optionally) the Firebird server the test
// script started (ZELKOR_FB_SERVER "host/port", ZELKOR_FB_PASSWORD).

#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace zelkor::server::testing {

class TestHome
{
public:
    // serverMode: the accounts are reached through the Firebird server of the
    // test run instead of the embedded engine.
    explicit TestHome(bool serverMode = false);

    const QString &path() const { return m_path; }
    bool ok() const { return m_ok; }

    // "host/port" of the test run's Firebird server, empty when none was started.
    static QString firebirdServer();
    static QString firebirdPassword();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_path;
    bool m_ok = false;
};

} // namespace zelkor::server::testing
