// The registry of business windows.
#include "client/framework/registry/formregistry.h"

#include "common/messagebox.h"

#include <QHash>

namespace zelkor::client {

namespace {
// Keeps three maps from class name to a function that creates or runs a window, and calls these
// functions on request. Modules fill the maps through the Register methods; openers go through
// CreateTab, RunModal and CreateKeptAliveWindows. Class names passed in are upper-cased both when
// stored and when looked up, so their case does not matter. An unregistered name is an ordinary
// answer, not an error.
struct Entries {
    QHash<QString, FormRegistry::TabFactory> tabs;
    QHash<QString, FormRegistry::ModalRunner> modals;
    QHash<QString, std::function<void()>> keptAlive;
};

Entries &entries()
{
    // Built on first use, so a module may register from a static initialiser, whatever the order
    // in which source files are initialised.
    static Entries e;
    return e;
}
} // namespace

// Registering a name again replaces its factory. A module can therefore fetch the old one with
// TabFactoryOf and register a wrapper around it.
void FormRegistry::RegisterTab(const QString &className, TabFactory factory)
{
    entries().tabs.insert(className.toUpper(), std::move(factory));
}

void FormRegistry::RegisterModal(const QString &className, ModalRunner runner)
{
    entries().modals.insert(className.toUpper(), std::move(runner));
}

void FormRegistry::Unregister(const QString &className)
{
    entries().tabs.remove(className.toUpper());
    entries().modals.remove(className.toUpper());
    entries().keptAlive.remove(className.toUpper());
}

bool FormRegistry::HasTab(const QString &className)
{
    return entries().tabs.contains(className.toUpper());
}

QStringList FormRegistry::TabClasses()
{
    // QHash keeps no fixed order, so the names are sorted to give the same list each time.
    QStringList names = entries().tabs.keys();
    names.sort();
    return names;
}

QStringList FormRegistry::ModalClasses()
{
    QStringList names = entries().modals.keys();
    names.sort();
    return names;
}

bool FormRegistry::HasModal(const QString &className)
{
    return entries().modals.contains(className.toUpper());
}

// Answers a copy, which stays usable after the entry is replaced or removed. An empty one must be
// tested for, since calling it throws.
FormRegistry::TabFactory FormRegistry::TabFactoryOf(const QString &className)
{
    return entries().tabs.value(className.toUpper());
}

QWidget *FormRegistry::CreateTab(const QString &className, const WindowRequest &request)
{
    const auto it = entries().tabs.constFind(className.toUpper());
    return it == entries().tabs.constEnd() ? nullptr : (*it)(request);
}

std::optional<int> FormRegistry::RunModal(const QString &className, QWidget *owner, const WindowRequest &request)
{
    const auto it = entries().modals.constFind(className.toUpper());
    if (it == entries().modals.constEnd())
        return std::nullopt;
    return (*it)(owner, request);
}

// These names must be written in upper case: CreateKeptAliveWindows looks them up as they stand,
// while the map's keys are upper-cased.
const QStringList &FormRegistry::KeptAliveClasses()
{
    static const QStringList classes{QStringLiteral("TFRMFINDCLIENTINFO"), QStringLiteral("TFRMFINDOPERATOR"),
                                     QStringLiteral("TFRMFINDWORKPLAN")};
    return classes;
}

void FormRegistry::RegisterKeptAlive(const QString &className, std::function<void()> create)
{
    entries().keptAlive.insert(className.toUpper(), std::move(create));
}

// Walks the fixed list and not the map, which gives the creation order. A class registered under a
// name outside the list is never created here, and a second call runs the creators again.
QStringList FormRegistry::CreateKeptAliveWindows()
{
    QStringList created;
    for (const QString &name : KeptAliveClasses()) {
        const auto it = entries().keptAlive.constFind(name);
        if (it == entries().keptAlive.constEnd())
            continue;
        (*it)();
        created << name;
    }
    return created;
}

QString FormRegistry::NotAvailableText(const QString &caption)
{
    return QStringLiteral("「%1」功能模块尚未提供，暂时无法使用！").arg(caption);
}

void FormRegistry::ShowNotAvailable(const QString &caption)
{
    ShowInfo(NotAvailableText(caption));
}

std::optional<int> FormRegistry::RunModalOrSayNotAvailable(const QString &className, const QString &caption,
                                                          QWidget *owner, const WindowRequest &request)
{
    if (!HasModal(className)) {
        ShowNotAvailable(caption);
        return std::nullopt;
    }
    return RunModal(className, owner, request);
}

} // namespace zelkor::client
