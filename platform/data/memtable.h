#pragma once
// The client's memory table: typed rows read from a logical table of the
// server's schema (or a raw SELECT, or a local file), a cursor over the rows
// that the local filter and the sort let through, editing with a change log,
// and applying the changes as one delta (with the detail tables of a master).
//
// Typical use:
//   table.setDataSource(source); table.setLogicalName("CLIENTINFO");
//   table.setWhere("C.CREATEUSER = 5"); table.open();
//   table.edit(); table.setValue("CLIENTNAME", "..."); table.post();
//   table.applyUpdates();   // server keys come back into the rows

#include "platform/data/datasource.h"
#include "platform/data/delta.h"
#include "platform/data/localfilter.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QVariantList>

#include <functional>
#include <optional>

namespace zelkor::data {

class MemTable : public QObject {
    Q_OBJECT
public:
    enum class State { Inactive, Browse, Edit, Insert };
    struct SortKey {
        QString field;
        bool ascending = true;
    };
    // Computes a client-only field from the row's other values.
    using Calculator = std::function<QVariant(const Row &row)>;

    explicit MemTable(QObject *parent = nullptr);
    ~MemTable() override;

    // Structure. Calculated fields are appended after the stream's fields and
    // kept across reopening.
    const FieldList &fields() const { return m_fields; }
    int fieldIndex(const QString &name) const;
    void setFields(const FieldList &fields);  // an empty local table
    void addCalculatedField(const QString &name, FieldType type, Calculator calculator);

    // Reading.
    void setDataSource(DataSource *source) { m_source = source; }
    void setLogicalName(const QString &name) { m_logicalName = name; }
    const QString &logicalName() const { return m_logicalName; }
    void setWhere(const QString &where) { m_where = where; }
    const QString &where() const { return m_where; }
    // A condition every read of the logical table keeps to, whatever its
    // where text says: asked at each read (open, refresh, a save's read of
    // what is stored) and joined to the where text with And; an empty answer
    // restricts nothing, and a scope that throws fails the read. A table that
    // several readers share holds only the rows its scope lets through.
    using ReadScope = std::function<QString()>;
    void setReadScope(ReadScope scope) { m_readScope = std::move(scope); }
    // The scope's condition at the read that gave the table the rows it
    // holds (empty: none, or no rows read from the server).
    const QString &rowsScope() const { return m_rowsScope; }
    void setParam(const QString &name, const QVariant &value);
    QVariant param(const QString &name) const;
    void setMaxRecords(int maxRecords) { m_maxRecords = maxRecords; }
    void open();                        // the logical table, or the raw SQL last given
    void openBySql(const QString &sql);
    // open() and openBySql() in two halves, so that several tables can read
    // side by side (ReadSideBySide): a read asks the table's source for the
    // rows and touches nothing of the table, so it may run on any thread; the
    // open with a read loads what it delivers, on the table's thread, with the
    // rules of the plain open (a failed read leaves the table as it was).
    using Read = std::function<void(const DataSource::ChunkSink &sink)>;
    Read openRead();  // what open() asks; a detail takes its master's values now
    Read sqlRead(const QString &sql) const;
    void openWith(const Read &read);
    void openBySql(const QString &sql, const Read &read);
    void refresh();                     // the same request again; pending changes are dropped
    void close();
    // The rows and fields the table holds now, to be given back when a read
    // that replaced them fails half-way through a caller's steps (a close and
    // then an open that fails). Cheap: the rows are shared, not copied.
    class KeptRows;
    KeptRows keepRows() const;
    void restoreRows(const KeptRows &kept);
    bool isOpen() const { return m_state != State::Inactive; }
    State state() const { return m_state; }
    // How many times the table took in a new set of rows: each read that
    // loaded rows (open, refresh, a statement, a detail's read), each stream
    // or file loaded (a copy of another table) and each setFields (an empty
    // table the client fills anew). An edit, a save, the rows given back by
    // restoreRows, a sort or filter and the one reset of enableControls leave
    // it: a view that sees a reset tells a read from a redraw by it.
    quint64 readCount() const { return m_readCount; }

    // Local streams and files (the table stream format), and copies.
    QByteArray saveToStream() const;
    void loadFromStream(const QByteArray &stream);
    void saveToFile(const QString &path) const;
    void loadFromFile(const QString &path);
    void cloneFrom(const MemTable &source);  // fields and every row; a local table without change log

    // The cursor over visible rows.
    int rowCount() const { return int(m_view.size()); }
    int currentRow() const { return m_current; }
    void setCurrentRow(int row);
    void first() { setCurrentRow(0); }
    void last() { setCurrentRow(rowCount() - 1); }
    void next();
    void prior();
    bool isEmpty() const { return m_view.isEmpty(); }
    QVariant value(int row, int field) const;
    // The current row's value (the edit buffer while editing).
    QVariant value(const QString &field) const;
    // A value of the row being inserted (not yet among the visible rows);
    // invalid unless the table is in insert state.
    QVariant insertedValue(int field) const;
    Row rowValues(int row) const;

    // Editing with the change log.
    void edit();
    void insert();   // a new row at the end
    void setValue(const QString &field, const QVariant &value);
    void setValue(int field, const QVariant &value);
    void post();     // throws DataError when a required field is empty
    void cancel();
    void deleteCurrent();
    void setLogChanges(bool on) { m_logChanges = on; }
    bool logChanges() const { return m_logChanges; }
    bool hasPendingChanges() const;
    // Whether the current row is a new one not yet stored (also while it is
    // being inserted); false without a current row.
    bool currentRowIsNew() const;
    void cancelPendingChanges();
    DatasetDelta delta() const;
    // Sends this table's changes and those of its details as one delta. On
    // success the server's values (generated keys) are taken into the rows and
    // the log is cleared; on failure the exception passes on and every pending
    // change is kept. A delta whose answer was lost (the source's answerLater)
    // takes its answer when the client settles it: the changes it carried are
    // then stored ones, as after a success, and what was changed since stays
    // pending over them (settled() is emitted). A window's save with what it
    // does about a refusal goes through SaveTables (saveloop.h).
    void applyUpdates();
    // The changes of several tables (each with its details), in the order
    // given, as one delta: the server stores all of them or none. What
    // applyUpdates says of one table holds for each.
    static void applyTogether(const QList<MemTable *> &tables);
    // The tables a save of these would send changes of (each with its
    // details, rows being edited posted first), in the order of the delta.
    static QList<MemTable *> pendingIn(const QList<MemTable *> &tables);

    // The pending change of the record a delta row names (its change id), with
    // its values in the delta's field order (delta().fields); nullopt when the
    // record has none.
    std::optional<DeltaChange> pendingChange(quint32 id) const;
    // The fields a delta of this table carries, in its order.
    FieldList deltaFields() const;
    // What a record turned into a new one gets besides its values, as any new
    // record does (its own number): called with the record's values (in the
    // table's field order) before anything of it changes; it may change them,
    // or throw to leave the record as it was (pendingrewrite.h turns records
    // into new ones).
    using NewRecordPreparer = std::function<void(Row &values)>;
    void setNewRecordPreparer(NewRecordPreparer preparer) { m_newRecordPreparer = std::move(preparer); }
    // The master this table is a detail of (null: none).
    MemTable *master() const { return m_master; }

    // Master and detail: the detail shows the rows whose detailFields equal
    // the master's current masterFields, is re-read (its parameters named as
    // its detail fields) when the master's current row changes, and is saved
    // with its master.
    void setMaster(MemTable *master, const QStringList &masterFields, const QStringList &detailFields);

    // Finding, ordering, filtering.
    bool locate(const QStringList &fields, const QVariantList &values, bool caseInsensitive = false,
                bool partialKey = false);
    void setSort(const QList<SortKey> &keys);
    const QList<SortKey> &sort() const { return m_sort; }
    void setFilter(const QString &text);  // throws DataError when it does not parse
    const QString &filter() const { return m_filterText; }
    void setFiltered(bool on);
    bool filtered() const { return m_filtered; }

    // Bulk work: while controls are disabled no view notification goes out;
    // enabling them again announces one reset.
    void disableControls() { ++m_disabled; }
    void enableControls();
    bool controlsDisabled() const { return m_disabled > 0; }

signals:
    void tableReset();                 // fields or the visible rows changed
    void rowChanged(int row);          // one visible row's values changed
    void currentRowChanged(int row);
    // A value of the row being inserted changed (it is no visible row until posted).
    void insertedRowChanged();
    void stateChanged(zelkor::data::MemTable::State state);
    // A delta of this table whose answer was lost has been settled: the rows
    // it carried are stored ones now.
    void settled();

private:
    // Rows are held compact, in the stream's row encoding, and decoded when read.
    // Rows read from a stream stay where they arrived, in the received bytes the
    // table holds on to (no copy, no allocation per row); a row that is edited
    // gets bytes of its own.
    struct Record {
        QByteArray values;
        QByteArray original; // as read, for the change log (shares the bytes until changed)
        quint32 id = 0;
        bool inserted = false;
        bool modified = false;
    };
    struct Calculated {
        QString name;
        FieldType type;
        Calculator calculator;
    };
    class Loader;
    friend class Loader;
    friend struct PendingRewrite;  // the conflict road's rewrites of pending changes (pendingrewrite.h)

    void fetch(const std::function<void(const DataSource::ChunkSink &)> &request);
    void takeFields(const FieldList &streamFields);
    void appendRecord(Row &&values, bool inserted);
    void appendPacked(const char *data, qsizetype size);
    void clearRows();
    Row rowOf(const Record &record) const { return RowCodec::decodeRow(m_fields, record.values); }
    QByteArray pack(const Row &values) const { return RowCodec::encodeRow(m_fields, values); }
    void recalculate(Row &values) const;
    void rebuildView(int keepRecord = -1);
    QList<std::pair<int, QVariant>> masterRange() const;
    static bool inMasterRange(const Row &values, const QList<std::pair<int, QVariant>> &range);
    int requireField(const QString &name) const;
    void requireBrowse(const char *operation) const;
    void setState(State state);
    void notifyReset();
    void notifyRow(int row);
    void afterCurrentChanged();
    void refetchDetails();
    void collectDetailDeltas(QList<DatasetDelta> *deltas, QList<const MemTable *> *owners) const;
    static void collectToSend(const QList<MemTable *> &tables, QList<DatasetDelta> *deltas,
                              QList<const MemTable *> *owners);
    void takeProcessed(const DatasetDelta &processed);
    // The answer of a delta settled after its answer was lost: sent is what
    // the delta carried, for the changes made since.
    void takeSettled(const DatasetDelta &sent, const DatasetDelta &processed);
    void relinkRowsOf(const MemTable &master, const Row &before, const Row &after);
    bool isDataField(int field) const { return !m_fields[field].has(FieldClientOnly); }

    FieldList m_fields;
    QList<Calculated> m_calculated;
    QList<Record> m_records;
    QList<Record> m_deleted;
    QList<QByteArray> m_heldBytes;  // received bytes that rows read lie in (see Record)
    ReadStamp m_readStamp;          // when the rows held were read: the earliest read's
    quint64 m_readCount = 0;        // see readCount()
    QList<int> m_view;           // record indexes of the visible rows, in order
    int m_current = -1;
    State m_state = State::Inactive;
    Row m_buffer;                // edit buffer
    quint32 m_nextId = 1;
    qint64 m_nextTemporaryKey = -1;
    bool m_logChanges = true;

    DataSource *m_source = nullptr;
    QString m_logicalName;
    QString m_where;
    ReadScope m_readScope;
    QString m_readingScope;  // the scope's condition of the read asked last
    QString m_rowsScope;
    QString m_sql;
    QList<DataParameter> m_params;
    int m_maxRecords = -1;

    QList<SortKey> m_sort;
    QString m_filterText;
    LocalFilter m_filter;
    bool m_filtered = false;
    int m_disabled = 0;

    QPointer<MemTable> m_master;
    QStringList m_masterFields;
    QStringList m_detailFields;
    QList<QPointer<MemTable>> m_details;
    NewRecordPreparer m_newRecordPreparer;
};

class MemTable::KeptRows {
public:
    bool wasOpen() const { return state != State::Inactive; }
    int rowCount() const { return int(view.size()); }

private:
    friend class MemTable;
    FieldList fields;
    QList<Record> records;
    QList<Record> deleted;
    QList<QByteArray> heldBytes;
    QList<int> view;
    int current = -1;
    State state = State::Inactive;
    QString scope;
};

// Keeps a table's view notifications off for a scope, also when it throws:
// bulk work on the table redraws its views once at the end.
class ControlsDisabled {
public:
    explicit ControlsDisabled(MemTable *table) : m_table(table) { m_table->disableControls(); }
    // Switching the controls back on refetches the detail tables. A scope
    // guard has nobody to hand a failure of that read to (and is often left
    // by the same failure on its way to the caller): the detail keeps what it
    // showed, as after any failed read, and the failure goes to the log.
    ~ControlsDisabled();
    ControlsDisabled(const ControlsDisabled &) = delete;
    ControlsDisabled &operator=(const ControlsDisabled &) = delete;

private:
    MemTable *m_table;
};

} // namespace zelkor::data
