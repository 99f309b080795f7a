#include "platform/data/TUpdateSQL.h"
#include "server/sql/Tokenizer.h"

namespace db {

namespace {
TQuery* makeQuery(core::TComponent* owner, const char* name)
{
    auto* q = new TQuery(owner);
    q->SetName(QLatin1String(name));
    return q;
}

} // namespace

// INSERT, UPDATE and DELETE change exactly one row per applied record; blocks report no count.
bool TUpdateSQL::changesOneRow(TUpdateKind kind)
{
    RowCountRule& rule = rowCountRules_[kind];
    const QString text = Query(kind)->Text();
    if (rule.text != text || rule.text.isNull()) {
        const auto tokens = server::sql::tokenize(text);
        const server::sql::Token& first = tokens.front();
        rule.text = text;
        rule.oneRow = first.isWord("INSERT") || first.isWord("UPDATE") || first.isWord("DELETE");
    }
    return rule.oneRow;
}

TUpdateSQL::TUpdateSQL(core::TComponent* owner)
    : core::TComponent(owner),
      InsertSQL((queries_[ukInsert] = makeQuery(this, "InsertQuery"))->SQL),
      ModifySQL((queries_[ukModify] = makeQuery(this, "ModifyQuery"))->SQL),
      DeleteSQL((queries_[ukDelete] = makeQuery(this, "DeleteQuery"))->SQL)
{
}

TUpdateSQL::~TUpdateSQL()
{
    if (dataSet_)
        dataSet_->SetUpdateObject(nullptr);
}

void TUpdateSQL::SetDataSet(TDataSet* dataSet)
{
    if (dataSet_ == dataSet)
        return;
    TDataSet* previous = std::exchange(dataSet_, dataSet);
    if (previous && previous->UpdateObject() == this)
        previous->SetUpdateObject(nullptr);
}

void TUpdateSQL::dataSetDestroyed(TDataSet* dataSet)
{
    if (dataSet_ == dataSet)
        dataSet_ = nullptr;
}

void TUpdateSQL::SetParams(TUpdateKind kind)
{
    if (!dataSet_)
        DatabaseError(QStringLiteral("No dataset for the update object"), this);
    TParams& params = Query(kind)->Params();
    for (int i = 0; i < params.Count(); ++i) {
        TParam* p = params.Items(i);
        const bool old = p->Name.startsWith(QLatin1String("OLD_"), Qt::CaseInsensitive);
        TField* field = dataSet_->FindField(old ? p->Name.mid(4) : p->Name);
        if (!field)
            continue;   // left as the caller set it, as on the platform
        p->DataType = field->DataType();
        p->SetValue(old ? field->OldValue() : field->Value());
    }
}

void TUpdateSQL::Apply(TUpdateKind kind)
{
    if (OnApply)
        OnApply(*this, kind);
    SetParams(kind);
    ExecSQL(kind);
}

void TUpdateSQL::ExecSQL(TUpdateKind kind)
{
    TQuery* q = Query(kind);
    if (!dataSet_)
        DatabaseError(QStringLiteral("No dataset for the update object"), this);
    if (TDatabase* database = dataSet_->UpdateDatabase())
        q->SetDatabase(database);
    q->ExecSQL();
    if (changesOneRow(kind) && q->RowsAffected() != 1)
        DatabaseError(QStringLiteral("Update failed"), this);
}

} // namespace db
