/*
 * Runs a modal lookup over the caller's SELECT and returns one field of the confirmed row. Open
 * builds and opens the query, picks a word-search or plain-list layout, and leaves that choice in
 * Tag, where FormShow reads it to place the focus. A search narrows the same Query, so Open reads
 * its result from whatever row is current when the dialog closes. Hiding ROWID hangs on the
 * query's AfterOpen event, so it is not tied to the first opening.
 */
#include "framework/U_PesquisaGlobal5.h"

#include "framework/C_Global_Form.h"
#include "framework/U_FiltroGlobal.h"

TF_PesquisaGlobal5* F_PesquisaGlobal5 = nullptr;

namespace {

bool EhRowid(const QString& campo)
{
    return campo.toUpper() == QLatin1String("ROWID");
}

} // namespace

TF_PesquisaGlobal5::TF_PesquisaGlobal5(core::TComponent* owner)
    : TF_PesquisaSQL(owner, QStringLiteral("&Localizar"),
                     {QStringLiteral("Iniciado"), QStringLiteral("Finalizado"), QStringLiteral("Contendo"),
                      QStringLiteral("="), QStringLiteral("<"), QStringLiteral("<="), QStringLiteral(">"),
                      QStringLiteral(">="), QStringLiteral("<>")})
{
    SetName(QStringLiteral("F_PesquisaGlobal5"));
    CriaSeparador(this, ToolBar1, QStringLiteral("ToolButton1"));
    B_Localiza = CriaBotao(this, ToolBar1, QStringLiteral("B_Localiza"), QStringLiteral("&Localizar"),
                           QStringLiteral("Localiza um registro"), 75, 26);
    // Stays disabled until Word_SearchChange sees text in the search box.
    B_Localiza->SetEnabled(false);
    B_Localiza->OnClick = ui::Method(this, &TF_PesquisaGlobal5::B_LocalizaClick);
    Word_Search->SetPopupMenu(PopupMenu2);
    Word_Search->OnChange = ui::Method(this, &TF_PesquisaGlobal5::Word_SearchChange);
    DBGrid1 = CriaGradeOrdenavel();
    Query->AfterOpen = ui::Method(this, &TF_PesquisaGlobal5::QueryAfterOpen);
    OnShow = ui::Method(this, &TF_PesquisaGlobal5::FormShow);
}

QVariant TF_PesquisaGlobal5::Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator,
                                  pgStyle Style, const QString& OrderField)
{
    TFechaAoSair fecha(Query);
    const QString ordem = OrderField.trimmed();
    // A blank OrderField trims to nothing and gives no ORDER BY at all.
    MontaSQL(SQL, ordem.isEmpty() ? QString() : QStringLiteral("ORDER BY ") + NomeCampoSQL(ordem));
    Query->Open();
    const bool comBusca = Style == pgWordSearch;
    B_Localiza->SetVisible(comBusca);
    Panel1->SetVisible(comBusca);
    Pesquisar1->SetEnabled(comBusca);
    if (comBusca) {
        PreencheCampos(DefaultField, DefaultOperator);
        // ROWID counts in DefaultField but is never offered.
        const QString escolhido = ComboBox1->Text();
        // Runs backwards because Delete shifts the later items. With ROWID, CODIGO, NOME and
        // DefaultField 2, CODIGO is remembered by its text and found again at index 0.
        for (int i = ComboBox1->Items()->Count() - 1; i >= 0; --i)
            if (EhRowid(ComboBox1->Items()->Strings(i)))
                ComboBox1->Items()->Delete(i);
        ComboBox1->SetItemIndex(EhRowid(escolhido) ? -1 : ComboBox1->Items()->IndexOf(escolhido));
    }
    // Must precede ShowModal, which triggers FormShow.
    SetTag(comBusca ? 1 : 0);
    if (ShowModal() != ui::mrOk || Query->IsEmpty())
        return {};
    // Hidden ROWID fields still count: ResultField 1 reads Fields(0) even if that is ROWID.
    return Query->Fields(ResultField - 1)->Value();
}

void TF_PesquisaGlobal5::FormShow(core::TObject* Sender)
{
    if (Tag() == 1) {
        if (Word_Search->CanFocus()) {
            Word_Search->SetFocus();
            Word_Search->SelectAll();
        }
    } else if (DBGrid1->CanFocus()) {
        DBGrid1->SetFocus();
    }
}

void TF_PesquisaGlobal5::B_LocalizaClick(core::TObject* Sender)
{
    Pesquisa();
}

void TF_PesquisaGlobal5::Word_SearchChange(core::TObject* Sender)
{
    B_Localiza->SetEnabled(!Word_Search->Text().isEmpty());
}

void TF_PesquisaGlobal5::Pesquisa()
{
    TF_PesquisaSQL::Pesquisa();
    if (Query->IsEmpty())
        return;
    // A single match is the user's choice; with more, the list stays on its first row.
    Query->First();
    // Eof after one step means a single row, and the cursor is still on it when OK is clicked.
    Query->Next();
    if (Query->Eof())
        B_OK->Click();
    else
        Query->First();
}

void TF_PesquisaGlobal5::QueryAfterOpen(db::TDataSet& DataSet)
{
    for (int i = 0; i < DataSet.FieldCount(); ++i)
        if (EhRowid(DataSet.Fields(i)->FieldName()))
            DataSet.Fields(i)->Visible = false;
    for (int i = 0; i < DBGrid1->Columns()->Count(); ++i)
        if (EhRowid(DBGrid1->Columns()->Items(i)->FieldName()))
            DBGrid1->Columns()->Items(i)->SetVisible(false);
    DBGrid1->LayoutChanged();
}
