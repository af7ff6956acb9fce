#pragma once
// TypedArray<T>: the contract's arrays (AccountInfoArr, OperinfoArr and the
// data-access arrays). An array owns its elements by value; reading an item
// outside 0..Count-1 raises "Array index out of bounds (%d).", deleting at an
// index outside the array raises "Invalid index %d". It also offers the
// container members (size, begin, end, push_back) the typed layer uses.

#include <QList>
#include <QString>

#include <stdexcept>

namespace zelkor::contract {

class ArrayIndexError : public std::out_of_range
{
public:
    explicit ArrayIndexError(const QString &message) : std::out_of_range(message.toStdString()), m_message(message) {}
    const QString &message() const { return m_message; }

private:
    QString m_message;
};

template <typename T>
class TypedArray
{
public:
    using value_type = T;

    TypedArray() = default;
    TypedArray(std::initializer_list<T> items) : m_items(items) {}

    int Count() const { return static_cast<int>(m_items.size()); }

    const T &Items(int index) const { return m_items[checked(index)]; }
    T &Items(int index) { return m_items[checked(index)]; }
    // Replaces the item at index (the old one is gone).
    void SetItems(int index, T item) { m_items[checked(index)] = std::move(item); }

    // A new empty element at the end.
    T &Add()
    {
        m_items.append(T {});
        return m_items.last();
    }
    // Appends an element; returns its index.
    int Add(T item)
    {
        m_items.append(std::move(item));
        return Count() - 1;
    }
    void Delete(int index)
    {
        if (index < 0 || index >= Count())
            throw ArrayIndexError(QStringLiteral("Invalid index %1").arg(index));
        m_items.removeAt(index);
    }
    void Clear() { m_items.clear(); }
    // Surplus elements go, new ones are empty.
    void Resize(int count) { m_items.resize(count < 0 ? 0 : count); }
    void Assign(const TypedArray &other) { m_items = other.m_items; }

    // Container members for the typed layer and range-for.
    qsizetype size() const { return m_items.size(); }
    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }
    void push_back(T item) { m_items.append(std::move(item)); }
    bool operator==(const TypedArray &other) const { return m_items == other.m_items; }

private:
    qsizetype checked(int index) const
    {
        if (index < 0 || index >= Count())
            throw ArrayIndexError(QStringLiteral("Array index out of bounds (%1).").arg(index));
        return index;
    }

    QList<T> m_items;
};

} // namespace zelkor::contract
