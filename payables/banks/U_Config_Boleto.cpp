/*
 * Edits one segment of a barcode type's layout on the query owned by the type dialog, so what is
 * typed goes into that query's current record. The column name is the one input with logic behind
 * it: it can be typed or picked from the database's own column list, and it is checked when the
 * edit loses focus. That check also supplies a description for a new segment. Both handlers use
 * the query of tipo_, which must therefore outlive this dialog.
 */
#include "payables/banks/U_Config_Boleto.h"

#include "framework/Componentes.h"
#include "framework/U_PesquisaGlobal.h"
#include "payables/banks/U_TipoCodBar.h"

TF_Config_Boleto::TF_Config_Boleto(core::TComponent* owner, TF_TipoCodBar* tipo) : TF_DetailGrid2(owner), tipo_(tipo)
{
    SetName(QStringLiteral("F_Config_Boleto"));
    SetCaption(QStringLiteral("Detalhes Pagamento Eletrônico"));
    SetClientWidth(470);
    SetClientHeight(200);
    db::TDataSource* fonte = tipo->DS_Config_Boleto;

    DBEdit1 = CriaCampoRotulado<ui::TDBEdit>(this, this, QStringLiteral("DBEdit1"), QStringLiteral("Ordem"), fonte,
                                             QStringLiteral("ORDEM"), 8, 56, 60);
    DBEdit2 = CriaCampoRotulado<ui::TDBEdit>(this, this, QStringLiteral("DBEdit2"), QStringLiteral("Campo"), fonte,
                                             QStringLiteral("NOME_CAMPO"), 76, 56, 200);
    // Leaves the letters as typed; nothing here converts a column name to upper case.
    DBEdit2->SetCharCase(ui::ecNormal);
    DBEdit2->OnExit = ui::Method(this, &TF_Config_Boleto::DBEdit2Exit);
    // The handler captures the dialog and reads B_Campo when the key is pressed, so it may be
    // attached before the button exists.
    DBEdit2->OnKeyDown = [this](core::TObject*, int& key, ui::TShiftState) {
        if (key == ui::VK_F3)
            B_Campo->Click();
    };
    B_Campo = CriaBotaoPesquisa(this, this, QStringLiteral("B_Campo"), 278, 56);
    B_Campo->OnClick = ui::Method(this, &TF_Config_Boleto::B_CampoClick);
    DBEdit3 = CriaCampoRotulado<ui::TDBEdit>(this, this, QStringLiteral("DBEdit3"), QStringLiteral("Descrição"), fonte,
                                             QStringLiteral("DESCRICAO"), 8, 100, 300);
    DBEdit4 = CriaCampoRotulado<ui::TDBEdit>(this, this, QStringLiteral("DBEdit4"), QStringLiteral("Posição"), fonte,
                                             QStringLiteral("POSICAO"), 8, 144, 70);
    DBEdit5 = CriaCampoRotulado<ui::TDBEdit>(this, this, QStringLiteral("DBEdit5"), QStringLiteral("Tamanho"), fonte,
                                             QStringLiteral("TAMANHO"), 86, 144, 70);
    rgTipo = CriaComponente<ui::TDBRadioGroup>(this, this, QStringLiteral("rgTipo"));
    rgTipo->SetCaption(QStringLiteral(" Tipo "));
    rgTipo->SetBounds(318, 90, 140, 70);
    // The captions and stored values match by position: "Código Barra" is saved as "0" and "Linha
    // Digitável" as "1".
    rgTipo->Items()->Add(QStringLiteral("Código Barra"));
    rgTipo->Items()->Add(QStringLiteral("Linha Digitável"));
    rgTipo->Values()->Add(QStringLiteral("0"));
    rgTipo->Values()->Add(QStringLiteral("1"));
    rgTipo->SetDataSource(fonte);
    rgTipo->SetDataField(QStringLiteral("TIPO"));
}

void TF_Config_Boleto::FormCreate(core::TObject* Sender)
{
    FirstTabField = DBEdit2;
    TF_DetailGrid2::FormCreate(Sender);
}

// An empty name passes without a message.
void TF_Config_Boleto::DBEdit2Exit(core::TObject* Sender)
{
    const QString nome = DBEdit2->Text();
    if (nome.isEmpty())
        return;
    if (!CampoModalidadeValido(nome)) {
        // The text stays as typed and the user goes on; the save refuses it.
        ui::MessageDlg(QStringLiteral("Nome de Campo Inválido!"), ui::mtError, {ui::mbOK});
        return;
    }
    db::TQuery* campos = tipo_->Q_Config_Boleto;
    db::TField* descricao = campos->FieldByName(QStringLiteral("DESCRICAO"));
    // Only a new segment with a blank description takes over the column name: typing "VALOR" gives
    // the description "VALOR". An existing segment, or a description already entered, keeps its
    // text.
    if (campos->State() == db::dsInsert && descricao->AsString().isEmpty())
        descricao->SetAsString(nome);
}

void TF_Config_Boleto::B_CampoClick(core::TObject* Sender)
{
    // The focus goes to the edit before the search, so that leaving it afterwards triggers
    // DBEdit2Exit. This matters because the picked name is written below without calling the
    // check.
    if (DBEdit2->CanFocus())
        DBEdit2->SetFocus();
    // Offers the columns of the modality table in their table order, read from Oracle's
    // dictionary, so a new column appears without a change here. ALL_TAB_COLUMNS lists only what
    // the connected user may access. The query has no search word, hence the false in place of the
    // true used by searches with :WordSearch.
    const QVariant campo = PesquisaGlobal(QStringLiteral(
        R"(SELECT /*PRG#3496*/ COLUMN_NAME "Nome do Campo"
  FROM ALL_TAB_COLUMNS
 WHERE OWNER = 'NORIX_FIN'
   AND TABLE_NAME = 'TITULO_PAGAR_MODALIDADE'
 ORDER BY COLUMN_ID)"), 1, false);
    db::TQuery* campos = tipo_->Q_Config_Boleto;
    // Without a choice, or with the query neither inserting nor editing, the record stays as it
    // is.
    if (campo.isNull() || !campo.isValid() || (campos->State() != db::dsInsert && campos->State() != db::dsEdit))
        return;
    campos->FieldByName(QStringLiteral("NOME_CAMPO"))->SetAsString(campo.toString());
}
