#pragma once
// FormRegistry: how the framework reaches the windows of the business folders
// (customers, work, collaboration, telephony, administration) without
// including them. Each folder registers its windows by class name when the
// program starts; the main window and the framework's helpers create tabbed
// windows and run cards and dialogs through it. A window that is not
// registered tells the user plainly that its module is not available.

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <optional>

class QWidget;

namespace zelkor::data {
class MemTable;
}

namespace zelkor::client {

// What an opener hands a window before it is shown: the card pattern's record
// id and mode (1 add, 2 modify, 3 browse), a navigation id and table, a
// classification kind and its table, a view mode, and anything else by name.
struct WindowRequest {
    int recordId = 0;
    int mode = 0;
    int navigationId = 0;
    data::MemTable *table = nullptr;
    QString kind;
    int viewMode = 0;
    QVariantMap extra;
};

class FormRegistry
{
public:
    // Creates a tabbed window without an owner, prepared for the request.
    using TabFactory = std::function<QWidget *(const WindowRequest &request)>;
    // Creates, prepares, shows modally and frees a card or dialog; answers its result code.
    using ModalRunner = std::function<int(QWidget *owner, const WindowRequest &request)>;

    static void RegisterTab(const QString &className, TabFactory factory);
    static void RegisterModal(const QString &className, ModalRunner runner);
    static void Unregister(const QString &className);

    static bool HasTab(const QString &className);
    // The class names of every registered tabbed window (upper case, sorted).
    static QStringList TabClasses();
    // The registered factory (empty when none), so that a module can wrap it.
    static TabFactory TabFactoryOf(const QString &className);
    static bool HasModal(const QString &className);
    // The class names of every registered card and dialog (upper case, sorted).
    static QStringList ModalClasses();
    // nullptr when the class is not registered.
    static QWidget *CreateTab(const QString &className, const WindowRequest &request = {});
    // nullopt when the class is not registered.
    static std::optional<int> RunModal(const QString &className, QWidget *owner, const WindowRequest &request = {});
    // The same, but a class that is not registered tells the user that the
    // module named caption is not available.
    static std::optional<int> RunModalOrSayNotAvailable(const QString &className, const QString &caption,
                                                        QWidget *owner, const WindowRequest &request = {});

    // The pickers that live for the whole run (customer, operator, work plan):
    // their modules register how to create them; the program creates the
    // registered ones once at start-up, in that order.
    static const QStringList &KeptAliveClasses();
    static void RegisterKeptAlive(const QString &className, std::function<void()> create);
    // Returns the classes created.
    static QStringList CreateKeptAliveWindows();

    // "「caption」功能模块尚未提供，暂时无法使用！" in an information box.
    static QString NotAvailableText(const QString &caption);
    static void ShowNotAvailable(const QString &caption);
};

} // namespace zelkor::client
