/*
 * Provides small dialogs that set where an item is printed on a bank's cheque, as a line and a
 * column. The base class builds both spin edits and binds them to the bank's data source, deriving
 * the field names from a suffix that each subclass passes up. The dialogs have no bank query of
 * their own: values go into the bank record they were given, and nothing here posts it. Two
 * subclasses add a further field below the position and enlarge the window for it.
 */
#include "payables/banks/U_Detalhe_Banco_Cheque.h"

#include "framework/Componentes.h"

// The item suffix selects the fields: "VALOR" binds the edits to LINHA_VALOR and COLUNA_VALOR. A
// new item therefore needs both fields in the bank's data set, spelled with the same suffix.
TF_Detalhe_Banco_Cheque::TF_Detalhe_Banco_Cheque(core::TComponent* owner, db::TDataSource* banco, const QString& nome,
                                                 const QString& legenda, const QString& item)
    : TF_Single_Form(owner), banco_(banco)
{
    SetName(nome);
    SetCaption(legenda);
    SetClientWidth(300);
    SetClientHeight(150);
    // Creates a label and a spin edit under it, bound to one field. The label takes its name from
    // the edit, such as Lb_edtLinha, which keeps component names distinct within the dialog.
    const auto posicao = [&](const QString& nomeEdit, const QString& rotulo, const QString& campo, int left) {
        CriaLabel(this, this, QStringLiteral("Lb_") + nomeEdit, rotulo, left, 44);
        auto* e = CriaComponente<ui::TcxDBSpinEdit>(this, this, nomeEdit);
        e->SetBounds(left, 60, 90, 21);
        e->DataBinding()->SetDataSource(banco);
        e->DataBinding()->SetDataField(campo);
        return e;
    };
    edtLinha = posicao(QStringLiteral("edtLinha"), QStringLiteral("Linha"), QStringLiteral("LINHA_") + item, 8);
    edtColuna = posicao(QStringLiteral("edtColuna"), QStringLiteral("Coluna"), QStringLiteral("COLUNA_") + item, 110);
}

void TF_Detalhe_Banco_Cheque::FormShow(core::TObject* Sender)
{
    // The base show comes first, so the line edit holds the focus when this handler ends.
    TF_Single_Form::FormShow(Sender);
    if (edtLinha->CanFocus())
        edtLinha->SetFocus();
}

void TF_Detalhe_Banco_Cheque::B_SairClick(core::TObject* Sender)
{
    // Leaving the control being typed in writes its value into the bank record.
    SetActiveControl(nullptr);
    TF_Single_Form::B_SairClick(Sender);
}

TF_Detalhe_Banco_Cheque_Valores::TF_Detalhe_Banco_Cheque_Valores(core::TComponent* owner, db::TDataSource* banco)
    : TF_Detalhe_Banco_Cheque(owner, banco, QStringLiteral("F_Detalhe_Banco_Cheque_Valores"),
                              QStringLiteral("Detalhes do Valor..."), QStringLiteral("VALOR"))
{
}

// The first of two lines for the amount in words: its suffix is EXTENSO1 although the class name
// has no number, and the second uses EXTENSO2.
TF_Detalhe_Banco_Cheque_Extenso::TF_Detalhe_Banco_Cheque_Extenso(core::TComponent* owner, db::TDataSource* banco)
    : TF_Detalhe_Banco_Cheque(owner, banco, QStringLiteral("F_Detalhe_Banco_Cheque_Extenso"),
                              QStringLiteral("Detalhes do Extenso 1..."), QStringLiteral("EXTENSO1"))
{
}

TF_Detalhe_Banco_Cheque_Extenso2::TF_Detalhe_Banco_Cheque_Extenso2(core::TComponent* owner, db::TDataSource* banco)
    : TF_Detalhe_Banco_Cheque(owner, banco, QStringLiteral("F_Detalhe_Banco_Cheque_Extenso2"),
                              QStringLiteral("Detalhes do Extenso 2..."), QStringLiteral("EXTENSO2"))
{
}

TF_Detalhe_Banco_Cheque_Nominal::TF_Detalhe_Banco_Cheque_Nominal(core::TComponent* owner, db::TDataSource* banco)
    : TF_Detalhe_Banco_Cheque(owner, banco, QStringLiteral("F_Detalhe_Banco_Cheque_Nominal"),
                              QStringLiteral("Detalhes do Nominal..."), QStringLiteral("NOMINAL"))
{
}

// One position serves city and date together, stored under the suffix DATA.
TF_Detalhe_Banco_Cheque_Data::TF_Detalhe_Banco_Cheque_Data(core::TComponent* owner, db::TDataSource* banco)
    : TF_Detalhe_Banco_Cheque(owner, banco, QStringLiteral("F_Detalhe_Banco_Cheque_Data"),
                              QStringLiteral("Detalhes da Cidade e Data..."), QStringLiteral("DATA"))
{
}

// Adds the number of year digits to the usual position. The base constructor has already built the
// edits, which end at 81 (60 plus 21), so the extra label starts below them at 88.
TF_Detalhe_Banco_Cheque_Ano::TF_Detalhe_Banco_Cheque_Ano(core::TComponent* owner, db::TDataSource* banco)
    : TF_Detalhe_Banco_Cheque(owner, banco, QStringLiteral("F_Detalhe_Banco_Cheque_Ano"), QStringLiteral("Detalhes do Ano..."),
                              QStringLiteral("ANO"))
{
    // The two choices are constant rows selected from DUAL, so no table has to hold them. The
    // combo shows DESCRICAO and stores CODIGO, 4 or 2, in ANO_QUANTIDADE_CASAS of the bank.
    Q_Caracteres = CriaQuery(this, QStringLiteral("Q_Caracteres"), QStringLiteral(
        R"(SELECT 4 CODIGO, '4 - AAAA' DESCRICAO FROM DUAL
UNION ALL
SELECT 2 CODIGO, '2 - AA' DESCRICAO FROM DUAL)"));
    DS_Caracteres = CriaFonte(this, QStringLiteral("DS_Caracteres"), Q_Caracteres);
    CriaLabel(this, this, QStringLiteral("Lb_cmbCaracteres"), QStringLiteral("Qtd. Caracteres"), 8, 88);
    cmbCaracteres = CriaLookupCombo(this, this, QStringLiteral("cmbCaracteres"), 8, 104, 192, banco,
                                    QStringLiteral("ANO_QUANTIDADE_CASAS"), DS_Caracteres, QStringLiteral("CODIGO"),
                                    QStringLiteral("DESCRICAO"));
    // Replaces the height of 150 set by the base constructor, to make room for the combo at 104.
    SetClientHeight(170);
}

void TF_Detalhe_Banco_Cheque_Ano::FormShow(core::TObject* Sender)
{
    // The choices are opened before the base show so that the combo can already translate the
    // stored number into its description when the window appears. Closing first makes each show
    // read them afresh.
    Q_Caracteres->Close();
    Q_Caracteres->Open();
    TF_Detalhe_Banco_Cheque::FormShow(Sender);
}

// Besides the position, it edits the text kept in DESCRICAO_VENCIMENTO of the same bank record,
// and enlarges the window as the year dialog does.
TF_Detalhe_Banco_Cheque_Vencimento::TF_Detalhe_Banco_Cheque_Vencimento(core::TComponent* owner, db::TDataSource* banco)
    : TF_Detalhe_Banco_Cheque(owner, banco, QStringLiteral("F_Detalhe_Banco_Cheque_Vencimento"),
                              QStringLiteral("Detalhes Vencimento"), QStringLiteral("VENCIMENTO"))
{
    edtDescricao = CriaCampoRotulado<ui::TDBEdit>(this, this, QStringLiteral("edtDescricao"), QStringLiteral("Descrição"),
                                                  banco, QStringLiteral("DESCRICAO_VENCIMENTO"), 8, 104, 192);
    SetClientHeight(170);
}

void TF_Detalhe_Banco_Cheque_Vencimento::FormShow(core::TObject* Sender)
{
    // The due-date window keeps the base show: no field takes the focus first.
    TF_Single_Form::FormShow(Sender);
}
