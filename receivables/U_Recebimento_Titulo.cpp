#include "receivables/U_Recebimento_Titulo.h"

#include "framework/Componentes.h"
#include "framework/U_PesquisaGlobal2.h"
#include "globals/U_NORIX.h"
#include "platform/core/Exceptions.h"
#include "platform/data/Transaction.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/RxControls.h"

#include <optional>

namespace {

const QString Empresas = QStringLiteral(
    R"(SELECT 0 CODIGO_EMPRESA, '<Todas>' RAZAO_SOCIAL FROM DUAL
UNION ALL
SELECT CODIGO_EMPRESA, RAZAO_SOCIAL FROM NORIX_FIS.EMPRESA WHERE NORIX.PERMISSAO_EMPRESA(CODIGO_EMPRESA) = 1
 ORDER BY 2)");

ui::TDBLookupComboBox* Empresa(core::TComponent* owner, ui::TWinControl* parent, const QString& nome,
                               db::TDataSource* lista, int left)
{
    return CriaLookupCombo(owner, parent, nome, left, 22, 180, nullptr, {}, lista, QStringLiteral("CODIGO_EMPRESA"),
                           QStringLiteral("RAZAO_SOCIAL"));
}

} // namespace

TF_Recebimento_Titulo::TF_Recebimento_Titulo(core::TComponent* owner) : TF_Single_Form(owner)
{
    SetName(QStringLiteral("F_Recebimento_Titulo"));
    SetCaption(QStringLiteral("Liquidação de Títulos"));
    SetClientWidth(760);
    SetClientHeight(420);

    Q_Empresa = CriaQuery(this, QStringLiteral("Q_Empresa"), Empresas);
    DS_Empresa = CriaFonte(this, QStringLiteral("DS_Empresa"), Q_Empresa);
    Q_Local = CriaQuery(this, QStringLiteral("Q_Local"), Empresas);
    DS_Local = CriaFonte(this, QStringLiteral("DS_Local"), Q_Local);
    // The open titles; the search mode decides which filter takes part.
    Q_Titulo = CriaQuery(this, QStringLiteral("Q_Titulo"), QStringLiteral(
        R"(SELECT T.SEQUENCIAL_TITULO_RECEBER, T.NUMERO_TITULO "Título", T.DATA_VENCIMENTO "Vencimento",
       T.VALOR "Valor", T.CODIGO_EMPRESA, NVL(T.CODIGO_EMPRESA_LOCAL, T.CODIGO_EMPRESA) CODIGO_EMPRESA_LOCAL
  FROM NORIX_FIN.TITULO_RECEBER T
 WHERE T.DATA_BAIXA IS NULL
   AND (:EMPRESA = 0 OR T.CODIGO_EMPRESA = :EMPRESA)
   AND (:MODO <> 0 OR T.NUMERO_TITULO = :TEXTO)
   AND (:MODO <> 1 OR TO_CHAR(T.DATA_VENCIMENTO, 'MM/YYYY') = :TEXTO)
   AND (:MODO <> 2 OR T.CODIGO_CLIENTE = :CLIENTE)
 ORDER BY T.DATA_VENCIMENTO, T.NUMERO_TITULO)"));
    DS_Titulo = CriaFonte(this, QStringLiteral("DS_Titulo"), Q_Titulo);

    Panel1 = CriaPainel(this, this, QStringLiteral("Panel1"), ui::alTop, 96);
    CriaLabel(this, Panel1, QStringLiteral("Lb_Empresa"), QStringLiteral("Empresa"), 8, 6);
    DBLookupComboBox1 = Empresa(this, Panel1, QStringLiteral("DBLookupComboBox1"), DS_Empresa, 8);
    CriaLabel(this, Panel1, QStringLiteral("Lb_Local"), QStringLiteral("Empresa Local"), 196, 6);
    DBLookupComboBox3 = Empresa(this, Panel1, QStringLiteral("DBLookupComboBox3"), DS_Local, 196);
    CriaLabel(this, Panel1, QStringLiteral("Lb_DataBase"), QStringLiteral("Data Base"), 384, 6);
    DataBase = CriaDateEdit<ui::TDateEdit>(this, Panel1, QStringLiteral("DataBase"), 384, 22, 100);
    DataBase->SetDate(core::Date());
    ComboBox1 = CriaComponente<ui::TComboBox>(this, Panel1, QStringLiteral("ComboBox1"));
    ComboBox1->SetBounds(8, 60, 110, 21);
    for (const char* modo : {"Título", "Mês", "Cliente"})
        ComboBox1->Items()->Add(QString::fromUtf8(modo));
    ComboBox1->SetItemIndex(0);
    ComboBox1->OnChange = ui::Method(this, &TF_Recebimento_Titulo::ComboBox1Change);
    Edit2 = CriaComponente<ui::TEdit>(this, Panel1, QStringLiteral("Edit2"));
    Edit2->SetBounds(124, 60, 90, 21);
    b_cliente = CriaBotaoPesquisa(this, Panel1, QStringLiteral("b_cliente"), 216, 60);
    b_cliente->OnClick = [this](core::TObject*) {
        const QVariant cliente = F_PesquisaGlobal2->Open(QStringLiteral(
            "SELECT CODIGO_CLIENTE \"Código\", RAZAO_SOCIAL \"Razão Social\" FROM NORIX_FIN.CLIENTE"), 1, 2, 1, pgWordSearch);
        if (!cliente.isValid() || cliente.isNull())
            return;
        Edit2->SetText(cliente.toString());
        Label2->SetCaption(U_NORIX::BuscaValorCampo(QStringLiteral("NORIX_FIN.CLIENTE"), QStringLiteral("RAZAO_SOCIAL"),
                                                    QStringLiteral("CODIGO_CLIENTE"), QString(), cliente)
                               .toString());
    };
    Label2 = CriaLabel(this, Panel1, QStringLiteral("Label2"), QString(), 244, 63);
    CriaLabel(this, Panel1, QStringLiteral("Lb_Mes"), QStringLiteral("Mês"), 500, 44);
    Edit_Mes = CriaComponente<ui::TEdit>(this, Panel1, QStringLiteral("Edit_Mes"));
    Edit_Mes->SetBounds(500, 60, 70, 21);
    B_Pesquisa = CriaSpeedButton(this, Panel1, QStringLiteral("B_Pesquisa"), QStringLiteral("&Pesquisa"), 580, 58, 80);
    B_Pesquisa->OnClick = ui::Method(this, &TF_Recebimento_Titulo::B_PesquisaClick);

    DBGrid1 = CriaComponente<ui::TDBGrid>(this, this, QStringLiteral("DBGrid1"));
    DBGrid1->SetBounds(0, 96, 760, 280);
    DBGrid1->SetReadOnly(true);
    DBGrid1->SetDataSource(DS_Titulo);
    B_Liquida = CriaSpeedButton(this, this, QStringLiteral("B_Liquida"), QStringLiteral("&Liquida"), 660, 384, 90, 28);
    B_Liquida->OnClick = ui::Method(this, &TF_Recebimento_Titulo::B_LiquidaClick);
    ComboBox1Change(ComboBox1);
}

void TF_Recebimento_Titulo::ComboBox1Change(core::TObject* Sender)
{
    const bool cliente = ComboBox1->ItemIndex() == 2;
    b_cliente->SetEnabled(cliente);
    Edit_Mes->SetEnabled(ComboBox1->ItemIndex() == 1);
    Edit2->SetEnabled(ComboBox1->ItemIndex() != 1);
    if (!cliente)
        Label2->SetCaption(QString());
}

void TF_Recebimento_Titulo::B_PesquisaClick(core::TObject* Sender)
{
    const int modo = ComboBox1->ItemIndex();
    Q_Titulo->Close();
    Q_Titulo->ParamByName(QStringLiteral("EMPRESA"))->SetAsFloat(DBLookupComboBox1->KeyValue().toDouble());
    Q_Titulo->ParamByName(QStringLiteral("MODO"))->SetAsInteger(modo);
    Q_Titulo->ParamByName(QStringLiteral("TEXTO"))->SetAsString(modo == 1 ? Edit_Mes->Text().trimmed()
                                                                          : Edit2->Text().trimmed());
    Q_Titulo->ParamByName(QStringLiteral("CLIENTE"))->SetAsFloat(modo == 2 ? Edit2->Text().trimmed().toDouble() : 0);
    Q_Titulo->Open();
}

void TF_Recebimento_Titulo::B_LiquidaClick(core::TObject* Sender)
{
    if (!Q_Titulo->Active() || Q_Titulo->IsEmpty()) {
        ui::MessageDlg(QStringLiteral("Nenhum título selecionado para liquidar!"), ui::mtWarning, {ui::mbOK});
        return;
    }
    // In return mode the caller owns the transaction; otherwise each settlement is one.
    std::optional<db::Transaction> transacao;
    if (!devolucao)
        transacao.emplace(*Q_Titulo->Database());
    core::Owned<db::TQuery> liquida(CriaQuery(nullptr, QStringLiteral("Q_Liquida"), QStringLiteral(R"(BEGIN
  INSERT INTO NORIX_FIN.LIQUIDACAO_TITULO_RECEBER (ID_LIQUIDACAO_TITULO_RECEBER, SEQUENCIAL_TITULO_RECEBER,
    CODIGO_EMPRESA, DATA_LIQUIDACAO, VALOR_BRUTO, VALOR_LIQUIDO, CODIGO_CONTA_CONTABIL, USUARIO)
  VALUES (NORIX_FIN.SQ_LIQUIDACAO_TITULO_RECEBER.NEXTVAL, :TITULO, :EMPRESA, :DATA, :VALOR, :VALOR,
    NULL, USER);
  UPDATE NORIX_FIN.TITULO_RECEBER SET DATA_BAIXA = :DATA WHERE SEQUENCIAL_TITULO_RECEBER = :TITULO;
END;)")));
    liquida->ParamByName(QStringLiteral("TITULO"))
        ->SetAsFloat(Q_Titulo->FieldByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER"))->AsFloat());
    liquida->ParamByName(QStringLiteral("EMPRESA"))
        ->SetAsFloat(Q_Titulo->FieldByName(QStringLiteral("CODIGO_EMPRESA_LOCAL"))->AsFloat());
    liquida->ParamByName(QStringLiteral("DATA"))->SetAsDate(DataBase->Date());
    liquida->ParamByName(QStringLiteral("VALOR"))
        ->SetAsFloat(devolucao && devolucao_integral ? 0 : Q_Titulo->FieldByName(QStringLiteral("Valor"))->AsFloat());
    liquida->ExecSQL();
    if (transacao)
        transacao->Commit();
    B_PesquisaClick(Sender);
}
