// The launcher of the data-dictionary window.
#include "client/framework/dialogs/datadictlauncher.h"

#include "client/framework/registry/formregistry.h"

#include <QApplication>
#include <QWidget>

#include <algorithm>

namespace zelkor::client {

namespace {

// The data-dictionary window is a modal dialog; this marks the run through
// ShowDataDictInfo, the window check below any other way it was opened.
bool dataDictInfoRunning = false;

bool dataDictInfoOpen()
{
    if (dataDictInfoRunning)
        return true;
    const auto windows = QApplication::topLevelWidgets();
    return std::any_of(windows.begin(), windows.end(), [](const QWidget *w) {
        const QString name = QString::fromLatin1(w->metaObject()->className());
        return w->isVisible() && name.section(QStringLiteral("::"), -1) == QLatin1String("TFrmDataDictInfo");
    });
}

} // namespace

void ShowDataDictInfo(const QString &dictType)
{
    if (dataDictInfoOpen())
        return;
    const QString className = QStringLiteral("TFrmDataDictInfo");
    if (!FormRegistry::HasModal(className)) {
        FormRegistry::ShowNotAvailable(QStringLiteral("数据资料维护"));
        return;
    }
    WindowRequest request;
    request.kind = dictType;
    dataDictInfoRunning = true;
    try {
        FormRegistry::RunModal(className, nullptr, request);
    } catch (...) {
        dataDictInfoRunning = false;
        throw;
    }
    dataDictInfoRunning = false;
}

} // namespace zelkor::client
