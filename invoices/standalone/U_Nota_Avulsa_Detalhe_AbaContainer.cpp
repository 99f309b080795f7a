// The "Container" tab of the invoice detail window: the containers of an invoice whose category
// asks for outside service orders, each added and changed in its small editor and stored by the
// editor's own save, apart from the invoice's.
#include "framework/Componentes.h"
#include "globals/U_NORIX.h"
#include "invoices/standalone/U_Nota_Avulsa_Detalhe.h"
#include "invoices/standalone/U_Nota_Avulsa_Detalhe_Container.h"
#include "invoices/standalone/U_Nota_Avulsa_Detalhe_Desconto.h"
#include "core/Exceptions.h"
#include "returns/U_Devolucao_Nota_Entrada_Detalhe_Componentes.h"

using namespace U_NORIX;

// Must run before CriaAbaContainer, whose grid is bound to the DS_Container made here. The query
// shows one invoice's containers, in the order of their ids.
void TF_Nota_Avulsa_Detalhe::CriaContainers()
{
    Q_Container = CriaQuery(this, QStringLiteral("Q_Container"), QStringLiteral(
        R"(SELECT ID_NOTA_SAIDA_ORDEM_SERVICO, SEQUENCIAL_NOTA_SAIDA, NUMERO_OS, NUMERO_CONTAINER, TIPO_CONTAINER
  FROM NORIX_MAT.NOTA_SAIDA_ORDEM_SERVICO
 WHERE SEQUENCIAL_NOTA_SAIDA = :SEQUENCIAL_NOTA_SAIDA
 ORDER BY ID_NOTA_SAIDA_ORDEM_SERVICO)"));
    // With cached updates a post stays in the client until the updates are applied, and
    // UPD_Container then supplies the statements. The second column list leaves out the key, which
    // keeps the value given at insert.
    Q_Container->CachedUpdates = true;
    UPD_Container = devolucao_detalhe::CriaAtualizacao(
        this, Q_Container, QStringLiteral("UPD_Container"), QStringLiteral("NORIX_MAT.NOTA_SAIDA_ORDEM_SERVICO"),
        QStringLiteral("ID_NOTA_SAIDA_ORDEM_SERVICO"),
        {{"ID_NOTA_SAIDA_ORDEM_SERVICO"}, {"SEQUENCIAL_NOTA_SAIDA"}, {"NUMERO_OS"}, {"NUMERO_CONTAINER"}, {"TIPO_CONTAINER"}},
        {{"SEQUENCIAL_NOTA_SAIDA"}, {"NUMERO_OS"}, {"NUMERO_CONTAINER"}, {"TIPO_CONTAINER"}}, QString());
    Q_Container->AfterOpen = [this](db::TDataSet& d) { Q_ContainerAfterOpen(d); };
    Q_Container->AfterInsert = [this](db::TDataSet& d) { Q_ContainerAfterInsert(d); };
    Q_Container->BeforePost = [this](db::TDataSet& d) { Q_ContainerBeforePost(d); };
    DS_Container = CriaFonte(this, QStringLiteral("DS_Container"), Q_Container);
    // Typing in a bound control cannot put a row in edit state by itself; an edit has to be
    // started explicitly.
    DS_Container->AutoEdit = false;
}

void TF_Nota_Avulsa_Detalhe::CriaAbaContainer()
{
    PanelContainer = CriaPainel(this, tbsContainer, QStringLiteral("PanelContainer"), ui::alTop, 34);
    b_AddContainer = devolucao_detalhe::CriaBotaoBarra(this, PanelContainer, QStringLiteral("b_AddContainer"),
                                                       QStringLiteral("A&diciona"), 4);
    b_AddContainer->SetHint(QStringLiteral("Inclui Item"));
    b_ModificaContainer = devolucao_detalhe::CriaBotaoBarra(this, PanelContainer, QStringLiteral("b_ModificaContainer"),
                                                            QStringLiteral("M&odifica"), 88);
    b_ModificaContainer->SetHint(QStringLiteral("Altera Item"));
    b_ExcluiContainer = devolucao_detalhe::CriaBotaoBarra(this, PanelContainer, QStringLiteral("b_ExcluiContainer"),
                                                          QStringLiteral("E&xclui"), 172);
    b_ExcluiContainer->SetHint(QStringLiteral("Exclui Item"));
    CX_Grid = devolucao_detalhe::CriaGrade(this, tbsContainer, QStringLiteral("CX_Grid"), DS_Container,
                                           {{"NUMERO_OS", "Número OS"}, {"NUMERO_CONTAINER", "Número Container"},
                                            {"TIPO_CONTAINER", "Tipo Container"}});
    CX_Grid->SetReadOnly(true);
    // Clears only the cell editing flag and adds whole-row selection, so the grid's other options
    // stay as the helper set them.
    CX_Grid->SetOptions((CX_Grid->Options() & ~ui::dgEditing) | ui::dgRowSelect);
    CX_Grid->OnDblClick = ui::Method(this, &TF_Nota_Avulsa_Detalhe::CX_GridViewDblClick);
    b_AddContainer->OnClick = ui::Method(this, &TF_Nota_Avulsa_Detalhe::b_AddContainerClick);
    b_ModificaContainer->OnClick = ui::Method(this, &TF_Nota_Avulsa_Detalhe::b_ModificaContainerClick);
    b_ExcluiContainer->OnClick = ui::Method(this, &TF_Nota_Avulsa_Detalhe::b_ExcluiContainerClick);
    F_Container = core::Create<TF_Nota_Avulsa_Detalhe_Container>(this, this);
    F_Desconto = core::Create<TF_Nota_Avulsa_Detalhe_Desconto>(this, this);
}

// An invoice being edited or inserted is saved before the container editor opens, then put back in
// edit state so the user can go on. If the save raises an exception, the editor does not open. The
// reopening afterwards runs Q_ContainerAfterOpen, which turns on the modify and delete buttons
// once a first container exists.
void TF_Nota_Avulsa_Detalhe::b_AddContainerClick(core::TObject* Sender)
{
    if (EmEdicao()) {
        Grava();
        EditaNota();
    }
    F_Container->NovoRegistro(Q_Container);
    ReabrePelaNota(Q_Container);
}

// Saves a pending invoice first, as when adding, but does not reopen the query: changing a row
// leaves the row count, and so the button states, as they were.
void TF_Nota_Avulsa_Detalhe::b_ModificaContainerClick(core::TObject* Sender)
{
    if (EmEdicao()) {
        Grava();
        EditaNota();
    }
    F_Container->AlteraRegistro(Q_Container);
}

void TF_Nota_Avulsa_Detalhe::b_ExcluiContainerClick(core::TObject* Sender)
{
    if (EmEdicao()) {
        Grava();
        EditaNota();
    }
    // The query is reopened so that deleting the last container also turns off the modify and
    // delete buttons.
    F_Container->ExcluiRegistro(Q_Container);
    ReabrePelaNota(Q_Container);
}

void TF_Nota_Avulsa_Detalhe::CX_GridViewDblClick(core::TObject* Sender)
{
    // Going through the button makes a double click obey its enabled state: nothing happens while
    // the list is empty or the tab is protected.
    if (b_ModificaContainer->Enabled())
        b_ModificaContainer->Click();
}

void TF_Nota_Avulsa_Detalhe::Q_ContainerAfterInsert(db::TDataSet& DataSet)
{
    // The key is taken as soon as the row is inserted, not when it is posted, so an abandoned
    // insert can leave a gap in the ids.
    DataSet.FieldByName(QStringLiteral("ID_NOTA_SAIDA_ORDEM_SERVICO"))
        ->SetValue(ProximaSequencia(QStringLiteral("NORIX_MAT.SQ_NOTA_SAIDA_ORDEM_SERVICO")));
    // Ties the row to the current invoice, the column the query filters on; with another value the
    // row would disappear from the list on the next reopening.
    DataSet.FieldByName(QStringLiteral("SEQUENCIAL_NOTA_SAIDA"))->SetValue(Chave());
}

void TF_Nota_Avulsa_Detalhe::Q_ContainerAfterOpen(db::TDataSet& DataSet)
{
    // A closed invoice (or one opened to look at) keeps the protected state the window gave it.
    if (consulta_ || b_conferir_nota->Caption() == u"&Reabrir")
        return;
    // The add button is left alone, since adding needs no existing row. The test above compares
    // the button caption, ampersand included, so changing that text changes this rule.
    const bool temLinhas = !DataSet.IsEmpty();
    b_ModificaContainer->SetEnabled(temLinhas);
    b_ExcluiContainer->SetEnabled(temLinhas);
}

void TF_Nota_Avulsa_Detalhe::Q_ContainerBeforePost(db::TDataSet& DataSet)
{
    const struct {
        const char* campo;
        const char* mensagem;
    } obrigatorios[] = {
        {"NUMERO_OS", "O Número OS deve ser informado!"},
        {"NUMERO_CONTAINER", "O Número Container deve ser informado!"},
        {"TIPO_CONTAINER", "O Tipo Container deve ser informado!"},
    };
    // Fields are checked in table order and the first blank one stops the post. With NUMERO_OS
    // "12" and NUMERO_CONTAINER holding only spaces, trimming makes the latter empty, its message
    // appears and TIPO_CONTAINER is not looked at.
    for (const auto& o : obrigatorios)
        if (DataSet.FieldByName(QLatin1String(o.campo))->AsString().trimmed().isEmpty()) {
            ui::MessageDlg(QString::fromUtf8(o.mensagem), ui::mtInformation, {ui::mbOK});
            // Abort raises the silent exception, so the post is cancelled with no second message
            // and the row stays in edit for correction.
            core::Abort();
        }
}
