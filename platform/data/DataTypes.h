#pragma once
// Enumerations and small helpers shared by the data-access classes, named as on the platform the
// system was written for.
#include <QString>
#include <QVariant>
#include <functional>

namespace core { class TComponent; }

namespace db {

enum TFieldType { ftUnknown, ftString, ftSmallint, ftInteger, ftBoolean, ftFloat, ftCurrency, ftBCD,
                  ftDate, ftDateTime, ftMemo, ftBlob };
enum TParamType { ptUnknown, ptInput, ptOutput, ptInputOutput, ptResult };
enum TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert, dsCalcFields };
enum TFieldKind { fkData, fkCalculated };
enum TAlignment { taLeftJustify, taRightJustify, taCenter };
enum TUpdateStatus { usUnmodified, usModified, usInserted, usDeleted };
enum TUpdateKind { ukModify, ukInsert, ukDelete };
enum TUpdateAction { uaFail, uaAbort, uaSkip, uaRetry, uaApplied };
// What an applied update or delete compares besides the statement's own condition: the columns it
// changes with their values as read (another session's change of them is refused), or nothing
// (the statement writes blind, as written).
enum TUpdateMode { upWhereChanged, upWhereKeyOnly };
enum TLocateOption { loCaseInsensitive = 1, loPartialKey = 2 };
using TLocateOptions = int;   // TLocateOption flags or-ed together
// How a field takes part in update statements generated from the fields.
enum TProviderFlag { pfInUpdate = 1, pfInWhere = 2, pfInKey = 4, pfHidden = 8 };
using TProviderFlags = int;   // TProviderFlag flags or-ed together

class TDataSet;
class TField;
using TDataSetNotifyEvent = std::function<void(TDataSet&)>;
using TFieldNotifyEvent = std::function<void(TField&)>;

// Raises core::EDatabaseError; the message is prefixed with the component's name when it has one,
// as the platform does ("Q_Devolucao: Field 'X' not found").
[[noreturn]] void DatabaseError(const QString& message, const core::TComponent* component = nullptr);

// The field type that a variant's kind stands for (QString -> ftString, double -> ftFloat, ...).
TFieldType fieldTypeOf(const QVariant& value);

// A NUMBER past a double's digits, as the engine hands it on (server::WideNumber), and its every
// digit with the workstation's decimal separator.
bool isWideNumber(const QVariant& value);
QString wideNumberText(const QVariant& value);

} // namespace db
