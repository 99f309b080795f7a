#pragma once
// What the tests of the materials-parameters windows start from: a fresh database on the
// "Data_Base" alias, statements committed at once, rows the save accepts, and the list window
// opened as the user opens it.
#include <QAbstractButton>
#include <QCoreApplication>

#include "host/DemoDatabase.h"
#include "materials/U_Parametros_Materiais.h"
#include "materials/U_Parametros_Materiais_Detalhe.h"
#include "platform/data/TDatabase.h"
#include "platform/ui/db/cxGrid.h"
#include "tests/support/Database.h"
#include "tests/support/Gui.h"

namespace materiais {

using Rows = QList<QVariantList>;
using Detalhe = TF_Parametros_Materiais_Detalhe;

class MateriaisTest : public gui::GuiTest {
protected:
    void SetUp() override
    {
        gui::GuiTest::SetUp();
        session_ = support::freshDatabase();
        database = support::attachDataBase(*session_);
    }
    void TearDown() override
    {
        lista.reset();
        database.reset();
        gui::GuiTest::TearDown();
    }
    void exec(const QString& sql, const QVariantList& binds = {})
    {
        session_->execute(sql, binds);
        session_->commit();
    }
    Rows rows(const QString& sql) { return support::rowsOf(*session_, sql); }
    // The host's demo rows on top of the fresh schema, as `scripts/run` shows them.
    void carregaDemo() { host::loadDemoRows(*session_); }
    // What another login sees: only what was committed.
    Rows committed(const QString& sql)
    {
        auto outra = session_->openSibling();
        return support::rowsOf(*outra, sql);
    }
    // Three companies; the session's user works with companies 1 and 2 only.
    void empresasDeExemplo()
    {
        for (auto [codigo, razao] : {std::pair{1, "Comercial Exemplo Ltda"}, {2, "Frigorífico Exemplo S.A."},
                                     {3, "Filial Sem Acesso Ltda"}})
            exec("INSERT INTO NORIX_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (:1, :2)",
                 {codigo, QString::fromUtf8(razao)});
        exec("INSERT INTO NORIX.USUARIO_EMPRESA (USUARIO, CODIGO_EMPRESA) VALUES (USER, 1)");
        exec("INSERT INTO NORIX.USUARIO_EMPRESA (USUARIO, CODIGO_EMPRESA) VALUES (USER, 2)");
    }
    // A stored row of `empresa` with the columns the test names, and what the save's checks demand
    // of every row where the test leaves it open.
    void parametro(int id, int empresa, const QString& colunas = {}, const QString& valores = {})
    {
        exec(QStringLiteral("INSERT INTO NORIX_MAT.PARAMETRO_MATERIAIS (ID_PARAMETRO_MATERIAIS, CODIGO_EMPRESA%1) "
                            "VALUES (%2, %3%4)")
                 .arg(colunas.isEmpty() ? QString() : QStringLiteral(", ") + colunas)
                 .arg(id)
                 .arg(empresa)
                 .arg(valores.isEmpty() ? QString() : QStringLiteral(", ") + valores));
        exec(QStringLiteral("UPDATE NORIX_MAT.PARAMETRO_MATERIAIS SET "
                            "PORTA_IMPRESSAO_ETIQUETAS = NVL(PORTA_IMPRESSAO_ETIQUETAS, 'LPT1'), "
                            "DIAS_FUTUROS_ESTOQUE = NVL(DIAS_FUTUROS_ESTOQUE, 30), "
                            "TIPO_MOV_DEVOLUCAO_ENTRADA = NVL(TIPO_MOV_DEVOLUCAO_ENTRADA, 20), "
                            "TIPO_MOV_CANCEL_DEVOL_ENTRADA = NVL(TIPO_MOV_CANCEL_DEVOL_ENTRADA, 21), "
                            "TIPO_MOV_CANCEL_DEVOL_SAIDA = NVL(TIPO_MOV_CANCEL_DEVOL_SAIDA, 22), "
                            "GERAR_OCORRENCIA = NVL(GERAR_OCORRENCIA, 1), "
                            "ID_OCORRENCIA_DEVOLUCAO = NVL(ID_OCORRENCIA_DEVOLUCAO, 1), "
                            "TAMANHO_MAXIMO_ANEXO = NVL(TAMANHO_MAXIMO_ANEXO, 5) "
                            "WHERE ID_PARAMETRO_MATERIAIS = %1")
                 .arg(id));
    }
    // A new list window each time, as closing and opening the module does.
    TF_Parametros_Materiais& abreLista()
    {
        lista.reset();
        lista.reset(core::Create<TF_Parametros_Materiais>(nullptr));
        lista->Show();
        QCoreApplication::processEvents();
        return *lista;
    }
    db::TQuery& q() { return *lista->Q_Parametros; }

    core::Owned<db::TDatabase> database;
    core::Owned<TF_Parametros_Materiais> lista;

private:
    std::unique_ptr<server::Session> session_;
};

// The rows a grid view shows, in order: group rows as "[text]", data rows by material code.
inline QStringList mostradas(ui::TcxGridTableView& v)
{
    QStringList out;
    const int codigo = v.GetColumnByFieldName(QStringLiteral("CODIGO_MATERIAL"))->Index();
    for (int i = 0; i < v.ViewData()->RowCount(); ++i) {
        const ui::TGridDisplayRow r = v.ViewData()->Rows(i);
        out << (r.IsData ? v.DataController()->Values(r.RecordIndex, codigo).toString()
                         : QLatin1Char('[') + r.Text + QLatin1Char(']'));
    }
    return out;
}

// A click on a check box, as the mouse gives it.
inline void marca(ui::TDBCheckBox& caixa)
{
    gui::focus(caixa);
    static_cast<QAbstractButton*>(caixa.Widget())->click();
}

} // namespace materiais
