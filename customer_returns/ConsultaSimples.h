#pragma once
// One small question to the database on "Data_Base", its values bound by name: the first column of
// the first row, or the whole first row; null / empty when there is no row.
#include "framework/Componentes.h"

#include <QVariantMap>
#include <utility>

namespace devolucao_venda {

using Parametros = std::initializer_list<std::pair<const char*, QVariant>>;

inline core::Owned<db::TQuery> AbreConsulta(const QString& sql, Parametros parametros)
{
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_Consulta"), sql));
    for (const auto& [nome, valor] : parametros) {
        db::TParam* p = q->ParamByName(QLatin1String(nome));
        if (!valor.isValid() || valor.isNull()) {
            p->DataType = db::ftFloat;
            p->Clear();
        } else {
            p->SetValue(valor);
        }
    }
    q->Open();
    return q;
}

inline QVariant Valor(const QString& sql, Parametros parametros = {})
{
    auto q = AbreConsulta(sql, parametros);
    return q->IsEmpty() ? QVariant() : q->Fields(0)->Value();
}

inline bool Existe(const QString& sql, Parametros parametros = {})
{
    return !AbreConsulta(sql, parametros)->IsEmpty();
}

inline QVariantMap Linha(const QString& sql, Parametros parametros = {})
{
    auto q = AbreConsulta(sql, parametros);
    QVariantMap linha;
    if (!q->IsEmpty())
        for (int i = 0; i < q->FieldCount(); ++i)
            linha.insert(q->Fields(i)->FieldName().toUpper(), q->Fields(i)->Value());
    return linha;
}

inline bool Nulo(const QVariant& v) { return !v.isValid() || v.isNull(); }

} // namespace devolucao_venda
