/*
 * Edits how one payable is paid: the paying bank, the form of payment, the payee's account and the
 * boleto or Pix data. The record belongs to the payable detail, and Campo reads and writes it
 * there directly. The paying bank and leiaute_pagfor choose the bank tab; the payment code then
 * chooses the sub-page. HabilitaCamposModalidade fills or empties payee fields according to which
 * panels are visible, so the pages must be settled before it looks at them. Saving first brings
 * pending control values into the record, then checks it, and in return mode posts and applies the
 * row here.
 */
#include "payables/modality/U_Titulo_Pagar_Detalhe_Modalidade.h"

#include <QSet>

#include "framework/Componentes.h"
#include "framework/U_PesquisaGlobal.h"
#include "globals/U_NORIX.h"
#include "payables/U_Titulo_Pagar_Detalhe.h"
#include "payables/banks/U_Banco.h"
#include "core/Exceptions.h"
#include "platform/data/Transaction.h"

TF_Titulo_Pagar_Detalhe_Modalidade* F_Titulo_Pagar_Detalhe_Modalidade = nullptr;

using namespace U_NORIX;
using modalidade::TPagina;

namespace {

// Invalid and null both count as absent, while the number 0 counts as present.
bool Tem(const QVariant& v)
{
    return v.isValid() && !v.isNull();
}

// Database numbers arrive as doubles, so a whole one is written as an integer: 237.0 gives "237".
// A value such as 12.5 differs from its integer part and takes the ordinary conversion, and an
// absent value gives an empty string.
QString Texto(const QVariant& v)
{
    if (!Tem(v))
        return {};
    if (v.typeId() == QMetaType::Double) {
        const double d = v.toDouble();
        if (d == double(qint64(d)))
            return QString::number(qint64(d));
    }
    return v.toString();
}

// Control does not come back from here: the message is shown and the abort ends the running
// action, so callers need no return after it.
[[noreturn]] void RecusaModalidade(const QString& mensagem, ui::TMsgDlgType tipo = ui::mtError)
{
    ui::MessageDlg(mensagem, tipo, {ui::mbOK});
    core::Abort();
}

} // namespace

// The data source is the payable detail's own, so bound controls edit the detail's modality row
// without a copy, and the detail must live as long as this window.
TF_Titulo_Pagar_Detalhe_Modalidade::TF_Titulo_Pagar_Detalhe_Modalidade(core::TComponent* owner,
                                                                       TF_Titulo_Pagar_Detalhe* detalhe)
    : TF_DetailGrid2(owner), detalhe_(detalhe), fonte_(detalhe->DS_Titulo_Modalidade)
{
    SetName(QStringLiteral("F_Titulo_Pagar_Detalhe_Modalidade"));
    SetCaption(QStringLiteral("Modalidade de Pagamento"));
    SetClientWidth(800);
    SetClientHeight(640);   // the tax pages with the Santander note below them

    CriaSeparador(this, ToolBar1, QStringLiteral("ToolButton1"));
    B_AtualizaCadForn = CriaBotao(this, ToolBar1, QStringLiteral("B_AtualizaCadForn"), QStringLiteral("&Atualizar Fornecedor"),
                                  QStringLiteral("Atualizar dados de conta corrente no cadastro do fornecedor"), 170, 26);
    B_AtualizaCadForn->Font()->SetStyle(ui::fsBold);
    B_AtualizaCadForn->Font()->SetColor(ui::clNavy);
    B_AtualizaCadForn->OnClick = ui::Method(this, &TF_Titulo_Pagar_Detalhe_Modalidade::B_AtualizaCadFornClick);
    CriaSeparador(this, ToolBar1, QStringLiteral("ToolButton2"));
    // The serial barcode reader's settings (B_LeitorClick).
    B_Leitor = CriaBotao(this, ToolBar1, QStringLiteral("B_Leitor"), QStringLiteral("&Leitor"),
                         QStringLiteral("Possibilita configurar o Dispositivo Óptico (Leitor CodBar)"), 80, 26);

    Panel1 = CriaPainel(this, this, QStringLiteral("Panel1"), ui::alTop, 48);
    DBEdit2 = CriaCampoRotulado<ui::TDBEdit>(this, Panel1, QStringLiteral("DBEdit2"), QStringLiteral("Banco"), fonte_,
                                            QStringLiteral("CODIGO_BANCO_MODALIDADE"), 8, 22, 60);
    SpeedButton6 = CriaBotaoPesquisa(this, Panel1, QStringLiteral("SpeedButton6"), 69, 22);
    SpeedButton6->SetHint(QStringLiteral("Pesquisa Banco"));
    SpeedButton7 = CriaSpeedButton(this, Panel1, QStringLiteral("SpeedButton7"), QStringLiteral("+"), 94, 22, 22, 21);
    SpeedButton7->SetHint(QStringLiteral("Cadastrar Bancos"));
    DBText2 = CriaComponente<ui::TDBText>(this, Panel1, QStringLiteral("DBText2"));
    DBText2->SetBounds(124, 25, 400, 17);
    DBText2->SetDataSource(fonte_);
    DBText2->SetDataField(QStringLiteral("BANCO_MODALIDADE"));
    DBEdit2->OnExit = ui::Method(this, &TF_Titulo_Pagar_Detalhe_Modalidade::DBEdit2Exit);
    DBEdit2->OnKeyDown = ui::ClickOnF3(SpeedButton6);
    SpeedButton6->OnClick = ui::Method(this, &TF_Titulo_Pagar_Detalhe_Modalidade::SpeedButton6Click);
    SpeedButton7->OnClick = ui::Method(this, &TF_Titulo_Pagar_Detalhe_Modalidade::SpeedButton7Click);

    // The barcode field grid: the layout's fields with the record's values, edited in memory only.
    Q_Grid = CriaQuery(this, QStringLiteral("Q_Grid"), QStringLiteral(R"(SELECT /*PRG #6018 */ RPAD(' ', 100) DESCRICAO_CAMPO,
       RPAD(' ', 100) VALOR_CAMPO, RPAD(' ', 30) NOME_CAMPO FROM DUAL WHERE 1 = 0)"));
    // The select can return no row (1 = 0); it only gives the grid its three text columns, 100,
    // 100 and 30 characters wide. The rows are put in by code and stay in memory, so nothing here
    // is written to a table.
    Q_Grid->CachedUpdates = true;
    Q_Grid->UpdatesStayInMemory = true;
    // Only code that has set preenchendoGrade_ may add rows. An insertion started from the grid
    // itself is aborted, which keeps its lines equal to the fields of the layout.
    Q_Grid->BeforeInsert = [this](db::TDataSet&) {
        if (!preenchendoGrade_)
            core::Abort();
    };
    // Hooked to both sides of a cursor move, so it runs once with the row being left still current
    // and once with the row arrived at.
    Q_Grid->BeforeScroll = [this](db::TDataSet&) { SetaValorCampoBoleto(false); };
    Q_Grid->AfterScroll = [this](db::TDataSet&) { SetaValorCampoBoleto(false); };
    DS_Grid = CriaFonte(this, QStringLiteral("DS_Grid"), Q_Grid);
    Q_EmpresaLocal = CriaQuery(this, QStringLiteral("Q_EmpresaLocal"), QStringLiteral(
        "SELECT /*PRG #6018 */ cgc, razao_social, tipo_pessoa FROM norix_fis.empresa WHERE codigo_empresa = :codigo_empresa"));

    PageControl1 = CriaPaginas(this, this, QStringLiteral("PageControl1"));
    PageControl1->Font()->SetStyle(ui::fsBold);
    PageControl1->OnChange = ui::Method(this, &TF_Titulo_Pagar_Detalhe_Modalidade::PageControl1Change);
    // These calls must stay ahead of the handler assignments below, which already dereference
    // DBComboBox1, DBComboBox2 and dbFormaLancamento.
    CriaConsultasListas();
    CriaAbas();
    CriaListasFixas();
    CriaControlesHabilitacao();
    CriaControlesListados();
    LigaEntradas();
    CriaLeitor();
    DBComboBox1->OnChange = ui::Method(this, &TF_Titulo_Pagar_Detalhe_Modalidade::DBComboBox1Change);
    DBComboBox2->OnChange = ui::Method(this, &TF_Titulo_Pagar_Detalhe_Modalidade::DBComboBox2Change);
    // The older Bradesco's and HSBC's forms are picked with the mouse only: a key never moves them.
    for (ui::TDBComboBox* lista : {DBComboBox1, DBComboBox2}) {
        lista->OnKeyDown = [](core::TObject*, int& key, ui::TShiftState) { key = 0; };
        lista->OnKeyPress = [](core::TObject*, QChar& key) { key = QChar(); };
    }
    dbFormaLancamento->OnChange = ui::Method(this, &TF_Titulo_Pagar_Detalhe_Modalidade::dbFormaLancamentoChange);
    LigaFormasEOpcoes();
    CriaOpcoesDocTed();
    AcomodaGruposDeOpcoes(this);
    FirstTabField = DBEdit2;
}

db::TQuery* TF_Titulo_Pagar_Detalhe_Modalidade::Modalidade() const
{
    return detalhe_->Q_Titulo_Modalidade;
}

db::TField* TF_Titulo_Pagar_Detalhe_Modalidade::Campo(const char* nome) const
{
    return Modalidade()->FieldByName(QLatin1String(nome));
}

// A new record counts as being edited here, so a test of Editando covers both states, and
// Inserindo is the narrower test used for proposing defaults.
bool TF_Titulo_Pagar_Detalhe_Modalidade::Editando() const
{
    return Modalidade()->State() == db::dsEdit || Modalidade()->State() == db::dsInsert;
}

bool TF_Titulo_Pagar_Detalhe_Modalidade::Inserindo() const
{
    return Modalidade()->State() == db::dsInsert;
}

bool TF_Titulo_Pagar_Detalhe_Modalidade::Devolucao() const
{
    return detalhe_->Devolucao();
}

QString TF_Titulo_Pagar_Detalhe_Modalidade::Codigo() const
{
    return Campo("MODALIDADE_PAGAMENTO")->AsString();
}

int TF_Titulo_Pagar_Detalhe_Modalidade::Banco() const
{
    return int(Campo("CODIGO_BANCO_MODALIDADE")->AsFloat());
}

// Returns the first tab whose bank matches and whose layout fits. An entry for any layout fits at
// once; otherwise an entry marked Cnab240 needs leiaute_pagfor to be exactly "CNAB 240", and an
// entry marked otherwise needs it to be something else. The result points into Abas, and it is
// null when the bank has no tab, which callers must test.
modalidade::TAbaBanco* TF_Titulo_Pagar_Detalhe_Modalidade::AbaDoBanco()
{
    const int banco = Banco();
    const bool cnab240 = leiaute_pagfor == QLatin1String("CNAB 240");
    for (modalidade::TAbaBanco& a : Abas)
        if (a.Banco == banco
            && (a.Leiaute == modalidade::QualquerLeiaute || (a.Leiaute == modalidade::Cnab240) == cnab240))
            return &a;
    return nullptr;
}

void TF_Titulo_Pagar_Detalhe_Modalidade::FormCreate(core::TObject* Sender)
{
    TF_DetailGrid2::FormCreate(Sender);
}

// The order of the steps matters. The controls are enabled and the layout read before the bank tab
// is chosen, the record's defaults follow once the pages are settled, and the locks for a closed
// note or a favoured party come last, so that no earlier step undoes them.
void TF_Titulo_Pagar_Detalhe_Modalidade::FormShow(core::TObject* Sender)
{
    FirstTabField = DBEdit2;
    // MostraTabBanco and HabilitaCamposModalidade treat a missing or closed MainTable as nothing
    // to show, so it must be set before either is called.
    MainTable = Modalidade();
    // A window closed on a finished invoice at the last opening is open again unless this one is too.
    if (!detalhe_->v_nota_entrada_fechado) {
        HabilitaControles(*PageControl1, true);
        for (ui::TControl* c : std::initializer_list<ui::TControl*>{DBEdit2, SpeedButton6, SpeedButton7, B_Grava, B_Leitor})
            c->SetEnabled(true);
    }
    B_Novo->SetEnabled(!Devolucao());
    // Must come before MostraTabBanco, which uses the layout to choose between tabs of the same
    // bank.
    if (Modalidade()->State() == db::dsEdit)
        leiaute_pagfor = Campo("LEIAUTE_PAGFOR")->AsString();
    pnlPagadorItau->SetVisible(false);
    MostraTabBanco();
    TF_DetailGrid2::FormShow(Sender);
    Q_Grid->Close();

    // Loading a record is not leaving a field, so the exit handler of DBEdit19 is run by hand when
    // the field has text. Codes 45 and 47, the Pix payments, skip it.
    const QString codigo = Codigo();
    if (codigo != QLatin1String("45") && codigo != QLatin1String("47") && !DBEdit19->Text().isEmpty()
        && DBEdit19->OnExit)
        DBEdit19->OnExit(DBEdit19);

    for (modalidade::TEntradaBoleto& e : Boletos) {
        if (e.ExigeBancoFornecedor)
            continue;   // Sicoob, Banrisul, Safra and Sofisa keep what they held
        e.Codigo->Clear();
        e.TipoLeiaute->SetItemIndex(0);
    }
    for (modalidade::TEntradaArrecadacao& e : Arrecadacoes)
        if (e.Banco == 33 || e.Banco == 237 || e.Banco == 756)
            e.TipoLeiaute->SetItemIndex(0);

    if (TabBradesco->TabVisible() && leiaute_pagfor != QLatin1String("CNAB 240"))
        AplicaPaginaBradesco(codigo);
    else if (TabHSBC->TabVisible())
        AplicaPaginaHSBC(codigo);

    if (auto* pix = Find<ui::TTabSheet>(QStringLiteral("TabPix")))
        pix->SetTabVisible(false);
    // The first call can change MODALIDADE_PAGAMENTO for bank 1, and the second picks the sub-page
    // by that code, so they must stay in this order.
    AplicaFormaLancamentoBB();
    HabilitaCamposModalidade();
    // Bradesco CNAB 240 descriptions were once stored with a trailing tab: such a row still shows its entry.
    if (auto* bradesco = Find<ui::TDBComboBox>(QStringLiteral("DBCBFormaLancamentoBradesco")); bradesco->ItemIndex() < 0) {
        const QString descricao = Campo("DESCRICAO_MODALIDADE")->AsString().trimmed();
        if (!descricao.isEmpty())
            bradesco->SetItemIndex(bradesco->Items()->IndexOf(descricao));
    }

    db::TQuery* titulo = detalhe_->Titulo();
    const QVariant fornecedor = titulo->FieldByName(QStringLiteral("CODIGO_FORNECEDOR"))->Value();
    // A new record takes the account from the supplier's own row, field by field, and only where
    // the field is still empty, so values already set from a favoured party are kept. The pairs
    // give target and source, as in DIGITO_CONTA_FORNECEDOR from DIGITO_CONTA_CORRENTE. The try
    // sits inside the loop, so one refused value does not stop the others.
    if (Inserindo()) {
        for (const auto& [campo, origem] : {std::pair{"CODIGO_BANCO_FORNECEDOR", "CODIGO_BANCO"},
                                            {"CONTA_CORRENTE_FORNECEDOR", "CONTA_CORRENTE_FORNECEDOR"},
                                            {"DIGITO_CONTA_FORNECEDOR", "DIGITO_CONTA_CORRENTE"},
                                            {"CODIGO_AGENCIA_FORNECEDOR", "CODIGO_AGENCIA"},
                                            {"DIGITO_AGENCIA_FORNECEDOR", "DIGITO_AGENCIA"}}) {
            try {
                db::TField* f = Campo(campo);
                if (!f->Text().isEmpty())
                    continue;
                const QVariant v = BuscaValorCampo(QStringLiteral("NORIX_MAT.Fornecedor"), QLatin1String(origem),
                                                   QStringLiteral("Codigo_Fornecedor"), QString(), fornecedor);
                if (Tem(v))
                    f->SetAsString(Texto(v));
            } catch (const core::Exception&) {
                // A supplier without a row, or a value its field does not take, leaves the field empty.
            }
        }
    }
    // A Pix payment goes by key or by QR code, so the account, perhaps just filled in above, is
    // emptied again. Code 45 keeps the key and drops the QR code. Code 47 keeps the QR code and
    // drops the key and its type, and this is done only for a record that already exists.
    if (Editando() && (codigo == QLatin1String("45") || (codigo == QLatin1String("47") && !Inserindo()))) {
        for (const char* c : {"CODIGO_BANCO_FORNECEDOR", "BANCO_CREDITO", "CODIGO_AGENCIA_FORNECEDOR",
                              "DIGITO_AGENCIA_FORNECEDOR", "CONTA_CORRENTE_FORNECEDOR", "DIGITO_CONTA_FORNECEDOR"})
            Campo(c)->Clear();
        if (codigo == QLatin1String("45")) {
            Campo("PIX_QRCODE")->Clear();
        } else {
            Campo("TIPO_CHAVE")->Clear();
            Campo("CHAVE_PIX")->Clear();
        }
    }
    const double favorecido = titulo->FieldByName(QStringLiteral("CODIGO_FAVORECIDO"))->AsFloat();
    // The button writes this payment's account into the supplier's record, so it is off when the
    // payable names a favoured party, whose account is not the supplier's.
    B_AtualizaCadForn->SetEnabled(favorecido == 0);

    ConfiguraLeitor();
    // Comes after the steps that enable controls, which would otherwise reopen parts of a finished
    // invoice. The first test of this method lifts the lock at the next opening on an open one.
    if (detalhe_->v_nota_entrada_fechado) {
        HabilitaControles(*PageControl1, false);
        for (ui::TControl* c : std::initializer_list<ui::TControl*>{DBEdit2, SpeedButton6, SpeedButton7, B_Novo, B_Grava,
                                                                    B_AtualizaCadForn, B_Leitor})
            c->SetEnabled(false);
    }
    // A payable naming a favoured party pays its account: the payee's data are not typed here.
    static const QSet<QString> camposFavorecido{
        QStringLiteral("CODIGO_BANCO_FORNECEDOR"), QStringLiteral("CODIGO_AGENCIA_FORNECEDOR"),
        QStringLiteral("DIGITO_AGENCIA_FORNECEDOR"), QStringLiteral("DIGITO_CONTA_FORNECEDOR"),
        QStringLiteral("RAZAO_SOCIAL_FAVORECIDO"), QStringLiteral("CONTA_CORRENTE_FORNECEDOR"),
        QStringLiteral("CNPJ_CPF_FAVORECIDO")};
    const bool temFavorecido = favorecido > 0;
    // Controls are picked by data source and field and not by name, because the same field can
    // have an edit on several bank tabs. The upper-case comparison accepts a field name written in
    // either case, and a locked edit takes the button colour.
    for (int i = ComponentCount() - 1; i >= 0; --i) {
        if (auto* e = dynamic_cast<ui::TDBEdit*>(Components(i))) {
            if (e->DataSource() == fonte_ && camposFavorecido.contains(e->DataField().toUpper())) {
                e->SetReadOnly(temFavorecido || detalhe_->v_nota_entrada_fechado);
                e->SetColor(e->ReadOnly() ? ui::clBtnFace : ui::clWindow);
            }
        } else if (auto* r = dynamic_cast<ui::TDBRadioGroup*>(Components(i))) {
            if (r->DataSource() == fonte_ && r->DataField().toUpper() == QLatin1String("TIPO_PESSOA_FAVORECIDO"))
                r->SetReadOnly(temFavorecido);
        }
    }
    // Remembers the supplier's bank as loaded, so BancoBoletoExit can tell a changed bank from a
    // field that was merely left.
    NovoCodBanco = Campo("CODIGO_BANCO_FORNECEDOR")->AsFloat();
}

// Looks the payment code up in the table, shows that row's page alone and sets its caption and
// whether DBEdit1 can be typed in. Codes "07" and "08" share TabSheet_doc: the first titles it
// "TED CIP" and locks DBEdit1, the second titles it "TED STR" and opens it. A code without a row
// changes nothing, so the page shown before stays.
void TF_Titulo_Pagar_Detalhe_Modalidade::AplicaPaginaBradesco(const QString& codigo)
{
    struct TLinha {
        const char* Codigo;
        ui::TTabSheet* Pagina;
        const char* Legenda;   // null: unchanged
        bool ValorEditavel;
    };
    const TLinha linhas[] = {
        {"01", TabSheet_cc, "Crédito em Conta Corrente", true},
        {"02", TabSheet_ChequeOp, nullptr, false},
        {"03", TabSheet_doc, "DOC - Documento de Ordem de Crédito", true},
        {"05", TabSheet_cc, "Crédito em Conta Corrente Real Time", true},
        {"07", TabSheet_doc, "TED CIP", false},
        {"08", TabSheet_doc, "TED STR", true},
        {"31", TabSheet_terceiro, nullptr, false},
    };
    for (const TLinha& l : linhas) {
        if (codigo != QLatin1String(l.Codigo))
            continue;
        PageControl2->SetVisible(true);
        for (ui::TTabSheet* p : {TabSheet_cc, TabSheet_doc, TabSheet_terceiro, TabSheet_ChequeOp})
            p->SetTabVisible(p == l.Pagina);
        PageControl2->SetActivePage(l.Pagina);
        if (l.Legenda)
            l.Pagina->SetCaption(QString::fromUtf8(l.Legenda));
        DBEdit1->SetReadOnly(!l.ValorEditavel);
        // While editing, the credit drops an instruction left over from another form. Document
        // type 05 is only proposed on a new record, so a stored choice is not overwritten.
        if (codigo == QLatin1String("01")) {
            if (Editando())
                Campo("INSTRUCAO")->Clear();
            if (Inserindo())
                Campo("TIPO_DOCUMENTO")->SetAsString(QStringLiteral("05"));
        }
        const auto mostra = [this](std::initializer_list<const char*> nomes, bool visivel) {
            for (const char* n : nomes)
                if (auto* c = Find<ui::TControl>(QLatin1String(n)))
                    c->SetVisible(visivel);
        };
        // A credit says its document type; a real-time credit checks the balance at an hour instead.
        if (codigo == QLatin1String("01") || codigo == QLatin1String("05")) {
            mostra({"Label45", "AdrockRadioGroup5"}, codigo == QLatin1String("01"));
            mostra({"Label3", "AdrockDBDateTimeEdit1"}, codigo == QLatin1String("05"));
        }
        // A DOC or TED: its type decides the purposes offered; a TED has its hour.
        if (l.Pagina == TabSheet_doc) {
            auto* tipoDoc = Find<ui::TDBRadioGroup>(QStringLiteral("AdrockRadioGroup2"));
            for (ui::TControl* c : std::initializer_list<ui::TControl*>{tipoDoc, Find<ui::TControl>(QStringLiteral("AdrockRadioGroup3")),
                                                                         Find<ui::TControl>(QStringLiteral("AdrockRadioGroup4"))})
                c->SetEnabled(true);
            // Showing a stored type is not a click, so the group's handler is run by hand to bring
            // the purposes into line with it.
            if (tipoDoc->OnClick)
                tipoDoc->OnClick(tipoDoc);
            mostra({"Label2", "AdrockDBDateTimeEdit4"}, codigo != QLatin1String("03"));
        }
        // With the supplier's bank already known, the exit step runs at once and brings up the
        // bank's name, the barcode type and the field grid without the user passing through the
        // field. EntradaBoleto may give null, and then nothing is done.
        if (codigo == QLatin1String("31") && Campo("CODIGO_BANCO_FORNECEDOR")->AsFloat() > 0)
            if (modalidade::TEntradaBoleto* e = EntradaBoleto())
                BancoBoletoExit(*e);
        return;
    }
}

// Looks the code up in the table and sets the page, its caption and which fields are open. Mantem
// leaves a control as the previous code left it, so "30" and "31" change only page and caption.
// Code "02" opens the pair DBEdit7 and DBEdit9, locks and greys DBEdit8 and DBEdit10, and hides
// the INSS panel. An unlisted code changes nothing.
void TF_Titulo_Pagar_Detalhe_Modalidade::AplicaPaginaHSBC(const QString& codigo)
{
    enum E { Sim, Nao, Mantem };
    struct TLinha {
        const char* Codigo;
        ui::TTabSheet* Pagina;
        const char* Legenda;
        E Servico, Agencia, Conta, Valor, Inss;
    };
    const TLinha linhas[] = {
        {"01", TabSheet1, "Crédito em Conta Corrente", Sim, Sim, Sim, Sim, Nao},
        {"02", TabSheet1, "Crédito Administrativo", Sim, Sim, Nao, Sim, Nao},
        {"03", TabSheet1, "DOC - Documento de Ordem de Crédito", Sim, Sim, Sim, Sim, Nao},
        {"05", TabSheet1, "Crédito em Conta Poupança", Sim, Nao, Sim, Sim, Nao},
        {"07", TabSheet1, "Emissão de Cheque Salário", Sim, Nao, Nao, Mantem, Nao},
        {"34", TabSheet1, "Arrecadação de Tributos Federeais", Nao, Nao, Nao, Mantem, Sim},
        {"30", TabSheet2, "Liquidação de Títulos em Carteira de Cobrança no HSBC", Mantem, Mantem, Mantem, Mantem, Mantem},
        {"31", TabSheet2, "Liquidação de Títulos em Carteira em outros Bancos", Mantem, Mantem, Mantem, Mantem, Mantem},
    };
    for (const TLinha& l : linhas) {
        if (codigo != QLatin1String(l.Codigo))
            continue;
        PageControl3->SetVisible(true);
        for (ui::TTabSheet* p : {TabSheet1, TabSheet2})
            p->SetTabVisible(p == l.Pagina);
        PageControl3->SetActivePage(l.Pagina);
        l.Pagina->SetCaption(QString::fromUtf8(l.Legenda));
        const auto par = [](E e, ui::TDBEdit* a, ui::TDBEdit* b) {
            if (e == Mantem)
                return;
            for (ui::TDBEdit* x : {a, b}) {
                x->SetReadOnly(e == Nao);
                x->SetColor(e == Nao ? ui::clMenu : ui::clWindow);
            }
        };
        if (l.Inss != Mantem)
            pnlCodigoPagamentoHSBC->SetVisible(l.Inss == Sim);
        par(l.Agencia, DBEdit7, DBEdit9);
        par(l.Conta, DBEdit8, DBEdit10);
        if (l.Valor != Mantem)
            DBEdit3->SetReadOnly(l.Valor == Nao);
        if (l.Pagina == TabSheet2 && Campo("CODIGO_BANCO_FORNECEDOR")->AsFloat() > 0)
            if (modalidade::TEntradaBoleto* e = EntradaBoleto())
                BancoBoletoExit(*e);
        return;
    }
}

// The code follows from the chosen position in the list, and a position without one ends the
// method. It is stored only while the record is being edited, but the page is shown in either
// case. Code "30" is handled here because the table of AplicaPaginaBradesco has no row for it.
void TF_Titulo_Pagar_Detalhe_Modalidade::DBComboBox1Change(core::TObject*)
{
    const QString codigo = modalidade::CodigoDaFormaLancamento(DBComboBox1->Name(), DBComboBox1->ItemIndex());
    if (codigo.isEmpty())
        return;
    if (Editando()) {
        Campo("MODALIDADE_PAGAMENTO")->SetAsString(codigo);
        if (codigo == QLatin1String("07") && Inserindo())
            Campo("CAMPO_LIVRE")->SetAsString(QStringLiteral("C"));
    }
    if (codigo == QLatin1String("30")) {
        // The boleto tracking of the bank's DDA: its other-bank fields only for another bank's boleto.
        PageControl2->SetVisible(true);
        for (ui::TTabSheet* p : {TabSheet_cc, TabSheet_doc, TabSheet_terceiro, TabSheet_ChequeOp, TabDDA})
            p->SetTabVisible(p == TabDDA);
        PageControl2->SetActivePage(TabDDA);
        TabDDA->SetCaption(QStringLiteral("Rastreamento de Titulos (DDA)"));
        if (auto* p14 = Find<ui::TPanel>(QStringLiteral("Panel14")))
            p14->SetVisible(!Campo("CODIGO_BANCO_FORNECEDOR")->IsNull() && Campo("CODIGO_BANCO_FORNECEDOR")->AsFloat() != 237);
        return;
    }
    AplicaPaginaBradesco(codigo);
}

// The rules go by the position in the list, counted from 0, and the record is changed only while
// being edited. Positions 0 to 4 drop the INSS parameters, 3 sets account type 2, 5 sets purpose
// 95, and 6 and 7 set account type 1 with purpose 1. Account type 1 at position 0 is proposed for
// a new record only.
void TF_Titulo_Pagar_Detalhe_Modalidade::DBComboBox2Change(core::TObject*)
{
    const int indice = DBComboBox2->ItemIndex();
    const QString codigo = modalidade::CodigoDaFormaLancamento(DBComboBox2->Name(), indice);
    if (codigo.isEmpty())
        return;
    if (Editando()) {
        db::TField* banco = Campo("CODIGO_BANCO_FORNECEDOR");
        Campo("MODALIDADE_PAGAMENTO")->SetAsString(codigo);
        if (indice <= 4) {
            Campo("CODIGO_PARAMETRO_PAG_INSS")->Clear();
            Campo("ID_PARAMETRO_PAGAMENTO_INSS")->Clear();
        }
        if (indice == 0 && Inserindo())
            Campo("TIPO_CONTA")->SetAsString(QStringLiteral("1"));
        if (indice == 3)
            Campo("TIPO_CONTA")->SetAsString(QStringLiteral("2"));
        if (indice == 5)
            Campo("FINALIDADE_DOC")->SetAsFloat(95);
        if (indice == 6 || indice == 7) {
            Campo("TIPO_CONTA")->SetAsString(QStringLiteral("1"));
            Campo("FINALIDADE_DOC")->SetAsFloat(1);
        }
        // Position 7 removes HSBC's own number 399 and is also excluded from the default below, so
        // the bank stays empty until another one is given.
        if (indice == 7 && banco->AsFloat() == 399)
            banco->Clear();
        // HSBC's own credits and boletos are paid to HSBC unless a bank is given.
        if (indice != 2 && indice != 7 && banco->IsNull()) {
            // Setting a field from code does not leave its control, so the exit step is called by
            // hand.
            banco->SetAsFloat(399);
            BancoCreditoExit(Find<ui::TDBEdit>(QStringLiteral("DBEdit6")), modalidade::ToleranteNaoZero);
        }
    }
    AplicaPaginaHSBC(codigo);
}

// The list's text becomes the stored description. The call for bank 1 must come before
// HabilitaCamposModalidade, since it stores the code by which the sub-page is chosen.
void TF_Titulo_Pagar_Detalhe_Modalidade::dbFormaLancamentoChange(core::TObject*)
{
    if (Editando() && dbFormaLancamento->ItemIndex() >= 0)
        Campo("DESCRICAO_MODALIDADE")->SetAsString(dbFormaLancamento->Items()->Strings(dbFormaLancamento->ItemIndex()));
    AplicaFormaLancamentoBB();
    HabilitaCamposModalidade();
}

// Acts only for bank 1 on a record being edited. It runs when the window opens as well as when the
// entry changes, so the proposals guarded by `novo` leave an existing record alone, while the
// unguarded assignments are repeated each time. An entry without a code stops after the first
// clearings and defaults.
void TF_Titulo_Pagar_Detalhe_Modalidade::AplicaFormaLancamentoBB()
{
    if (Banco() != 1 || !Editando())
        return;
    Campo("CODIGO_PARAMETRO_PAG_INSS")->Clear();
    Campo("ID_PARAMETRO_PAGAMENTO_INSS")->Clear();
    const bool novo = Inserindo();
    if (novo) {
        Campo("TIPO_PESSOA_FAVORECIDO")->SetAsString(PessoaDoFavorecido());
        Campo("FINALIDADE_DOC")->SetAsString(QStringLiteral("20"));
    }
    const int indice = dbFormaLancamento->ItemIndex();
    const QString codigo = modalidade::CodigoDaFormaLancamento(dbFormaLancamento->Name(), indice);
    if (codigo.isEmpty())
        return;
    Campo("MODALIDADE_PAGAMENTO")->SetAsString(codigo);
    const auto semContribuinte = [this] {
        Campo("TIPO_CONTRIBUINTE")->Clear();
        Campo("ID_CONTRIBUINTE")->Clear();
    };
    // Entries 0 to 3 drop the taxpayer's type and id, and the later ones keep them. Entry 1 also
    // drops the account number, and entry 5 the whole supplier account. A new record starts with
    // purpose 20 from above: entry 3 turns it into 30, and entry 11 into 98 with revenue code 6106
    // and an accumulated gross revenue of 0.
    switch (indice) {
    case 0:
        Campo("CODIGO_BANCO_FORNECEDOR")->SetAsFloat(1);
        semContribuinte();
        break;
    case 1:
        Campo("CONTA_CORRENTE_FORNECEDOR")->Clear();
        Campo("DIGITO_CONTA_FORNECEDOR")->SetAsString(QString());
        semContribuinte();
        break;
    case 2:
        semContribuinte();
        break;
    case 3:
        Campo("FINALIDADE_DOC")->SetAsString(QStringLiteral("30"));
        semContribuinte();
        break;
    case 4:
        if (novo)
            Campo("FINALIDADE_DOC")->SetAsString(QStringLiteral("20"));
        break;
    case 5:
        for (const char* c : {"CODIGO_BANCO_FORNECEDOR", "BANCO_CREDITO", "CODIGO_AGENCIA_FORNECEDOR",
                              "DIGITO_AGENCIA_FORNECEDOR", "CONTA_CORRENTE_FORNECEDOR", "DIGITO_CONTA_FORNECEDOR"})
            Campo(c)->Clear();
        break;
    default:
        if (novo) {
            Campo("FINALIDADE_DOC")->SetAsString(QStringLiteral("98"));
            if (indice == 11) {
                Campo("CODIGO_RECEITA_TRIBUTO")->SetAsString(QStringLiteral("6106"));
                Campo("VALOR_RECEITA_BRUTA_ACUMULADA")->SetAsFloat(0);
            }
        }
        break;
    }
}

// Leaves just the tab found by AbaDoBanco visible, or none when the table is closed or the bank
// has no tab. The comparison is by address, which works because AbaDoBanco returns an element of
// this same list.
void TF_Titulo_Pagar_Detalhe_Modalidade::MostraTabBanco()
{
    const bool aberta = MainTable && MainTable->Active();
    modalidade::TAbaBanco* alvo = aberta ? AbaDoBanco() : nullptr;
    for (modalidade::TAbaBanco& a : Abas)
        a.Aba->SetTabVisible(&a == alvo);
    if (alvo)
        PageControl1->SetActivePage(alvo->Aba);
    // The code list of the previous bank is dropped first. Banks 41, 422, 637 and 756 then open
    // their lists from the database, and this must happen before HabilitaCamposModalidade runs the
    // bank's own step.
    V_ModalidadePagamento.clear();
    if (alvo && (alvo->Banco == 41 || alvo->Banco == 422 || alvo->Banco == 637 || alvo->Banco == 756))
        AbreListasBanco();
    HabilitaCamposModalidade();
}

// HSBC is left alone here, since FormShow and DBComboBox2Change set its pages. The older Bradesco
// tab goes by its table. For the other banks PassoBanco is tried first, and its false result
// passes the code on to PassoBancoListado.
void TF_Titulo_Pagar_Detalhe_Modalidade::MostraSubPagina(const QString& codigo)
{
    modalidade::TAbaBanco* aba = AbaDoBanco();
    if (!aba || aba->Aba == TabHSBC)
        return;
    if (aba->Aba == TabBradesco) {
        AplicaPaginaBradesco(codigo);
        return;
    }
    // Each bank's own step: the fixed-list banks by their tables, the database-listed ones by their routines.
    if (!PassoBanco(codigo))
        PassoBancoListado(codigo);
}

// Shows the sub-page first, even for a record that is only being viewed, then fills the record
// according to the panels left visible. The supplier's data go into blank fields only, so typed
// values survive; the favoured party's block is the exception and replaces what is there. The last
// block empties what the paying bank does not show. The order of the blocks decides which value
// stays.
void TF_Titulo_Pagar_Detalhe_Modalidade::HabilitaCamposModalidade()
{
    if (!MainTable || !MainTable->Active())
        return;
    if (auto* pix = Find<ui::TTabSheet>(QStringLiteral("TabPix")))
        pix->SetTabVisible(false);
    pnlObservacao->SetVisible(false);

    MostraSubPagina(Codigo());
    if (!Editando())
        return;

    db::TQuery* titulo = detalhe_->Titulo();
    const auto t = [titulo](const char* c) { return titulo->FieldByName(QLatin1String(c)); };
    const auto vazio = [this](const char* c) { return Campo(c)->AsString().isEmpty(); };
    // The visibility flag of a panel or, for a tab, of its tab: kept while the tab is hidden.
    const auto marcado = [this](const char* nome) {
        core::TComponent* c = FindComponent(QLatin1String(nome));
        if (auto* aba = dynamic_cast<ui::TTabSheet*>(c))
            return aba->TabVisible();
        auto* controle = dynamic_cast<ui::TControl*>(c);
        return controle && controle->Visible();
    };
    const auto algum = [&](std::initializer_list<const char*> nomes) {
        return std::any_of(nomes.begin(), nomes.end(), marcado);
    };
    const bool novo = Inserindo();

    if (novo && vazio("RAZAO_SOCIAL_FAVORECIDO")
        && algum({"pnlFavorecidoBradesco", "pnlFavorecidoBB", "pnlFavorecidoReal", "pnlFavorecidoSantander",
                  "pnlFavorecidoUnb", "pnlFavorecidoCtb", "TabBradesco", "TabBradescoCNAB240", "TabHSBC",
                  "PnlFavorecidoSicoob"}))
        Campo("RAZAO_SOCIAL_FAVORECIDO")->SetAsString(t("RAZAO_SOCIAL_FORNECEDOR")->AsString());

    // Itaú also takes a payer, read from the company the payable belongs to. The test is whether
    // the fields are blank and not whether the record is new, so an existing record with gaps is
    // completed too. The payer's name, person type and document are set together when the name is
    // blank.
    if (pnlFavorecidoItau->Visible()) {
        Q_EmpresaLocal->Close();
        Q_EmpresaLocal->ParamByName(QStringLiteral("codigo_empresa"))->SetAsFloat(t("CODIGO_EMPRESA_LOCAL")->AsFloat());
        Q_EmpresaLocal->Open();
        if (vazio("RAZAO_SOCIAL_SACADOR"))
            Campo("RAZAO_SOCIAL_SACADOR")->SetAsString(Campo("RAZAO_SOCIAL_FAVORECIDO")->AsString());
        if (!Q_EmpresaLocal->IsEmpty() && vazio("RAZAO_SOCIAL_PAGADOR")) {
            Campo("RAZAO_SOCIAL_PAGADOR")->SetAsString(Q_EmpresaLocal->FieldByName(QStringLiteral("razao_social"))->AsString());
            Campo("TIPO_PESSOA_PAGADOR")->SetAsString(Q_EmpresaLocal->FieldByName(QStringLiteral("tipo_pessoa"))->AsString());
            Campo("CNPJ_CPF_PAGADOR")->SetAsString(Q_EmpresaLocal->FieldByName(QStringLiteral("cgc"))->AsString());
        }
    }

    // The document alone is tested, but the person type is written with it, so the two describe
    // the same party.
    if (novo && vazio("CNPJ_CPF_FAVORECIDO")
        && algum({"TabHSBC", "TabBradesco", "pnlDadosFavorecidoBB", "pnlDadosFavorecidoReal", "pnlDadosFavorecidoUnb",
                  "pnlDadosFavorecidoCtb", "pnlFavorecidoSantander", "pnlFavorecidoBradesco", "PnlFavorecidoSicoob"})) {
        Campo("TIPO_PESSOA_FAVORECIDO")->SetAsString(t("TIPO_PESSOA_FORNECEDOR")->AsString());
        Campo("CNPJ_CPF_FAVORECIDO")->SetAsString(t("CGC_FORNECEDOR")->AsString());
    }

    // Must follow the block that fills the payee's document, because it copies the payee's person
    // type and document.
    if (pnlFavorecidoItau->Visible() && vazio("CNPJ_CPF_SACADOR")) {
        Campo("TIPO_PESSOA_SACADOR")->SetAsString(Campo("TIPO_PESSOA_FAVORECIDO")->AsString());
        Campo("CNPJ_CPF_SACADOR")->SetAsString(Campo("CNPJ_CPF_FAVORECIDO")->AsString());
    }

    // Must follow the blocks that fill in the supplier, since the party being paid here is another
    // one. An empty source clears the field instead of leaving it: if the favoured party has no
    // branch digit, a digit already in the record is removed and not mixed with the other account.
    if (novo && t("CODIGO_FAVORECIDO")->AsFloat() != 0) {
        Campo("TIPO_PESSOA_FAVORECIDO")->SetAsString(t("TIPO_PESSOA_FORNECEDOR")->AsString());
        Campo("CNPJ_CPF_FAVORECIDO")->SetAsString(Texto(t("CGC_FAVORECIDO")->Value()));
        for (const auto& [campo, origem] : {std::pair{"CODIGO_BANCO_FORNECEDOR", "CODIGO_BANCO_FAVORECIDO_CCE"},
                                            {"CODIGO_AGENCIA_FORNECEDOR", "AGENCIA_FAVORECIDO_CCE"},
                                            {"CONTA_CORRENTE_FORNECEDOR", "CONTA_FAVORECIDO_CCE"},
                                            {"DIGITO_AGENCIA_FORNECEDOR", "DIGITO_AGENCIA_CCE"},
                                            {"DIGITO_CONTA_FORNECEDOR", "DIGITO_CONTA_FAVORECIDO_CCE"},
                                            {"RAZAO_SOCIAL_FAVORECIDO", "RAZAO_FAVORECIDO"}}) {
            const QString v = Texto(t(origem)->Value());
            if (v.isEmpty())
                Campo(campo)->Clear();
            else
                Campo(campo)->SetAsString(v);
        }
    }

    // The payee's name and document where the paying bank shows them, and only there.
    struct TPainelBanco {
        int Banco;
        int Leiaute;
        const char* Nome;
        const char* Documento;
    };
    // Each bank and layout pair stands once in the table, so the loop can stop at the first match.
    // Bradesco has two rows because its two layouts have different tabs. Where both columns name
    // the same control, one panel holds the name and the document.
    static const TPainelBanco paineis[] = {
        {341, modalidade::QualquerLeiaute, "pnlFavorecidoItau", "pnlDadosFavorecidoItau"},
        {237, modalidade::OutroLeiaute, "TabBradesco", "TabBradesco"},
        {237, modalidade::Cnab240, "pnlDadosFavorecidoBradesco", "pnlDadosFavorecidoBradesco"},
        {1, modalidade::QualquerLeiaute, "pnlFavorecidoBB", "pnlDadosFavorecidoBB"},
        {33, modalidade::QualquerLeiaute, "pnlFavorecidoSantander", "pnlDadosFavorecidoSantander"},
        {41, modalidade::QualquerLeiaute, "PnlBanrisulFavorecido", "PnlBanrisulFavorecido"},
        {422, modalidade::QualquerLeiaute, "PnlSafraFavorecido", "PnlSafraFavorecido"},
        {356, modalidade::QualquerLeiaute, "pnlFavorecidoReal", "pnlDadosFavorecidoReal"},
        {409, modalidade::QualquerLeiaute, "pnlFavorecidoUnb", "pnlDadosFavorecidoUnb"},
        {745, modalidade::QualquerLeiaute, "pnlFavorecidoCtb", "pnlDadosFavorecidoCtb"},
        {399, modalidade::QualquerLeiaute, "TabHSBC", "TabHSBC"},
        {637, modalidade::QualquerLeiaute, "pnlSofisaFavorecido", "pnlSofisaFavorecido"},
        {756, modalidade::QualquerLeiaute, "PnlFavorecidoCPF_CNPJSicoob", "PnlFavorecidoCPF_CNPJSicoob"},
    };
    if (!novo)
        return;
    const int banco = Banco();
    const bool cnab240 = leiaute_pagfor == QLatin1String("CNAB 240");
    // Empties filled values whose panel is hidden, so that the user does not save something the
    // page does not show. For bank 33 with pnlFavorecidoSantander visible and
    // pnlDadosFavorecidoSantander hidden, the name stays while the person type and document are
    // emptied.
    for (const TPainelBanco& p : paineis) {
        if (p.Banco != banco || (p.Leiaute != modalidade::QualquerLeiaute && (p.Leiaute == modalidade::Cnab240) != cnab240))
            continue;
        if (!Campo("RAZAO_SOCIAL_FAVORECIDO")->IsNull() && !marcado(p.Nome))
            Campo("RAZAO_SOCIAL_FAVORECIDO")->SetAsString(QString());
        if (!Campo("CNPJ_CPF_FAVORECIDO")->IsNull() && !marcado(p.Documento)) {
            Campo("TIPO_PESSOA_FAVORECIDO")->SetAsString(QString());
            Campo("CNPJ_CPF_FAVORECIDO")->SetAsString(QString());
        }
        break;
    }
}

void TF_Titulo_Pagar_Detalhe_Modalidade::PageControl1Change(core::TObject*)
{
    HabilitaCamposModalidade();
}

// The search offers only banks with REMESSA_PAGAMENTO_ELETRONICO filled in, the same condition
// DBEdit2Exit applies, so a bank picked here is not refused for lacking it. A cancelled search, or
// a record that is not being edited, changes nothing.
void TF_Titulo_Pagar_Detalhe_Modalidade::SpeedButton6Click(core::TObject*)
{
    if (DBEdit2->CanFocus())
        DBEdit2->SetFocus();
    const QVariant banco = PesquisaGlobal(QStringLiteral(R"(SELECT /*PRG #6018 */ Nome "Nome", Codigo_Banco "Código" FROM Norix_Fin.Banco
 WHERE REMESSA_PAGAMENTO_ELETRONICO IS NOT NULL AND UPPER(Nome) LIKE :wordsearch ORDER BY Nome)"),
                                          2, true);
    if (!Tem(banco) || !Editando())
        return;
    Campo("CODIGO_BANCO_MODALIDADE")->SetValue(banco);
    // The code was set without the user leaving the field, so the exit handler is called by hand
    // to renew the layout and the tab.
    DBEdit2Exit(SpeedButton6);
}

// ShowModal holds the method until the bank window is closed, and the owning pointer then frees
// it.
void TF_Titulo_Pagar_Detalhe_Modalidade::SpeedButton7Click(core::TObject*)
{
    core::Owned<TF_Banco> lista(core::Create<TF_Banco>(ui::Application.operator->()));
    lista->ShowModal();
}

// Turns the typed bank into its name, its layout and the tab to show, and proposes the supplier's
// bank on the way. An empty bank or 0 skips the lookups and only refreshes the tabs. The layout
// must be renewed before MostraTabBanco, which would otherwise choose the tab by the previous
// bank's layout.
void TF_Titulo_Pagar_Detalhe_Modalidade::DBEdit2Exit(core::TObject*)
{
    const double banco = Campo("CODIGO_BANCO_MODALIDADE")->AsFloat();
    if (!Campo("CODIGO_BANCO_MODALIDADE")->IsNull() && banco != 0) {
        if (Editando()) {
            // The proposed bank is the first one found of three: the one stored in this modality
            // row, the one in the supplier's record, and the one of the supplier's active account
            // with the lowest id. With the first two empty and active accounts 8 and 5, the bank
            // of account 5 is proposed.
            core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_BancoFornecedor"), QStringLiteral(R"(SELECT /*PRG #6018 */ NVL((SELECT M.CODIGO_BANCO_FORNECEDOR FROM NORIX_FIN.TITULO_PAGAR_MODALIDADE M
              WHERE M.ID_TITULO_PAGAR_MODALIDADE = :titulo_modalidade),
           NVL(F.CODIGO_BANCO,
               (SELECT MIN(C.CODIGO_BANCO) FROM NORIX_FIN.CONTA_CORRENTE_ENTIDADE C
                 WHERE C.ID_ENTIDADE = F.ID_ENTIDADE AND C.ATIVA = 1
                   AND C.ID_CONTA_CORRENTE_ENTIDADE = (SELECT MIN(X.ID_CONTA_CORRENTE_ENTIDADE)
                                                         FROM NORIX_FIN.CONTA_CORRENTE_ENTIDADE X
                                                        WHERE X.ID_ENTIDADE = F.ID_ENTIDADE AND X.ATIVA = 1)))) CODIGO_BANCO_FORNECEDOR
  FROM NORIX_FIN.TITULO_PAGAR T
  JOIN NORIX_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = T.CODIGO_FORNECEDOR
 WHERE T.SEQUENCIAL_TITULO_PAGAR = :titulo)")));
            q->ParamByName(QStringLiteral("titulo"))->SetAsString(Campo("SEQUENCIAL_TITULO_PAGAR")->AsString());
            q->ParamByName(QStringLiteral("titulo_modalidade"))->SetAsString(Campo("ID_TITULO_PAGAR_MODALIDADE")->AsString());
            q->Open();
            if (!q->IsEmpty()) {
                db::TField* proposto = q->FieldByName(QStringLiteral("CODIGO_BANCO_FORNECEDOR"));
                db::TField* f = Campo("CODIGO_BANCO_FORNECEDOR");
                // A read-only field keeps its bank, and so does a new record in which one is
                // already given. On an existing record the proposal, which prefers the stored
                // bank, replaces the field's value. BANCO_CREDITO is then looked up from whatever
                // the field finally holds.
                const bool somenteLeitura = f->ReadOnly;
                if (!somenteLeitura && (!Inserindo() || f->IsNull()) && !proposto->IsNull())
                    f->SetValue(proposto->Value());
                Campo("BANCO_CREDITO")->SetAsString(
                    BuscaValorCampo(QStringLiteral("NORIX_FIN.BANCO"), QStringLiteral("NOME"), QStringLiteral("CODIGO_BANCO"),
                                    QString(), f->Value())
                        .toString());
            }
        }
        // The name and the layout use the same filter, so a bank that does not exist and one not
        // set up for electronic payment both come back empty.
        const QString filtro = QStringLiteral("REMESSA_PAGAMENTO_ELETRONICO IS NOT NULL");
        const QVariant nome = BuscaValorCampo(QStringLiteral("NORIX_FIN.BANCO"), QStringLiteral("NOME"),
                                              QStringLiteral("CODIGO_BANCO"), filtro, banco);
        if (Editando())
            Campo("BANCO_MODALIDADE")->SetAsString(Texto(nome));
        leiaute_pagfor = Texto(BuscaValorCampo(QStringLiteral("NORIX_FIN.BANCO"), QStringLiteral("LEIAUTE_PAGFOR"),
                                               QStringLiteral("CODIGO_BANCO"), filtro, banco));
        // Without a layout no tab can be chosen. The tabs are hidden so that nothing of the
        // previous bank stays on view, the focus returns to the bank field, and the abort keeps
        // MostraTabBanco from running.
        if (leiaute_pagfor.trimmed().isEmpty()) {
            ui::MessageDlg(QStringLiteral("Banco não Localizado! Por favor, verifique!"), ui::mtError, {ui::mbOK});
            for (modalidade::TAbaBanco& a : Abas)
                a.Aba->SetTabVisible(false);
            if (DBEdit2->CanFocus())
                DBEdit2->SetFocus();
            core::Abort();
        }
    }
    MostraTabBanco();
}

// Follows a change of the supplier's bank through to the barcode: bank name, then barcode type,
// then the type's description and field grid by way of TipoCodBarExit. It does nothing on a record
// that is not being edited. A name lookup that throws counts as an empty name.
void TF_Titulo_Pagar_Detalhe_Modalidade::BancoBoletoExit(modalidade::TEntradaBoleto& e)
{
    if (!Editando())
        return;
    const QVariant banco = Campo("CODIGO_BANCO_FORNECEDOR")->Value();
    QString nome;
    try {
        nome = Texto(BuscaValorCampo(QStringLiteral("NORIX_FIN.BANCO"), QStringLiteral("NOME"), QStringLiteral("CODIGO_BANCO"),
                                     QString(), banco));
    } catch (const core::Exception&) {
    }
    Campo("BANCO_CREDITO")->SetAsString(nome);
    if (e.Banco == 237 && e.Leiaute == modalidade::Cnab240 && nome.isEmpty() && Tem(banco)) {
        ui::MessageDlg(QStringLiteral("Banco não encontrado. Verifique!"), ui::mtError, {ui::mbOK});
        if (e.BancoFornecedor->CanFocus())
            e.BancoFornecedor->SetFocus();
    }
    const double codigo = Tem(banco) ? banco.toDouble() : 0;
    // The default type is looked up only when a bank is given and differs from the one last
    // handled, or when no type is set, so leaving the field unchanged keeps a type the user
    // picked. Going from 341 to 33, with type 7 as the default of 33, stores 7 and remembers 33.
    // Without a default, the present type stays only if it belongs to the new bank.
    if ((!e.BancoFornecedor->Text().trimmed().isEmpty() && codigo != NovoCodBanco)
        || Campo("ID_TIPO_CODBAR")->AsString().isEmpty()) {
        const double padrao = BuscaTipoCodBarPadrao(codigo);
        NovoCodBanco = codigo;
        if (padrao > 0)
            Campo("ID_TIPO_CODBAR")->SetAsFloat(padrao);
        else if (!Campo("ID_TIPO_CODBAR")->IsNull()
                 && BuscaValorCampo(QStringLiteral("NORIX_FIN.TIPO_CODBAR"), QStringLiteral("CODIGO_BANCO"),
                                    QStringLiteral("ID_TIPO_CODBAR"), QString(), Campo("ID_TIPO_CODBAR")->Value())
                            .toDouble()
                        != codigo)
            Campo("ID_TIPO_CODBAR")->Clear();   // a type is its bank's own: another bank's would cut wrongly
    }
    TipoCodBarExit(e);
}

// The result 0 stands for a bank without a default type, which is why BancoBoletoExit tests for
// more than 0 before storing it.
double TF_Titulo_Pagar_Detalhe_Modalidade::BuscaTipoCodBarPadrao(double banco)
{
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_TipoCodBarPadrao"), QStringLiteral(
        "SELECT /*PRG #6018 */ ID_TIPO_CODBAR FROM NORIX_FIN.TIPO_CODBAR WHERE CODIGO_BANCO = :banco AND CODIGO_BARRA_PADRAO = 1")));
    q->ParamByName(QStringLiteral("banco"))->SetAsFloat(banco);
    q->Open();
    return q->IsEmpty() ? 0 : q->Fields(0)->AsFloat();
}

// Needs the supplier's bank and aborts without it, after a warning and a return to the bank field.
// The type is looked up together with the bank, so the number of another bank's type gives an
// empty caption. The field grid is rebuilt last, when bank and type are settled.
void TF_Titulo_Pagar_Detalhe_Modalidade::TipoCodBarExit(modalidade::TEntradaBoleto& e)
{
    if (Campo("CODIGO_BANCO_FORNECEDOR")->AsString().isEmpty()) {
        ui::Application->MessageBox(QStringLiteral("Informe o banco do fornecedor/pagamento para continuar!"),
                                    QStringLiteral(".:: Advertência ::."), ui::MB_OK | ui::MB_ICONWARNING);
        if (e.BancoFornecedor->CanFocus())
            e.BancoFornecedor->SetFocus();
        core::Abort();
    }
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_DescricaoTipoCodBar"), QStringLiteral(
        "SELECT /*PRG #6018 */ DESCRICAO FROM NORIX_FIN.TIPO_CODBAR WHERE ID_TIPO_CODBAR = :tipo AND CODIGO_BANCO = :banco")));
    q->ParamByName(QStringLiteral("tipo"))->SetAsFloat(Campo("ID_TIPO_CODBAR")->AsFloat());
    q->ParamByName(QStringLiteral("banco"))->SetAsFloat(Campo("CODIGO_BANCO_FORNECEDOR")->AsFloat());
    q->Open();
    e.RotuloTipo->SetCaption(q->IsEmpty() ? QString() : q->Fields(0)->AsString());
    MostraCamposCodBarra();
}

void TF_Titulo_Pagar_Detalhe_Modalidade::TrazValoresDosControles()
{
    // A choice the user made in a group or list reaches its field when the control is left; the
    // checks below read the fields, so every pending choice goes there first.
    if (Editando())
        Modalidade()->UpdateRecord();
}

// The pending choices and the boleto code must be in the record before the checks, which read
// fields and not controls. The checks apply to Banrisul, bank 41, and an abort there comes before
// the base class stores anything. The return mode of B_GravaClick posts the row itself and does
// not call this method.
void TF_Titulo_Pagar_Detalhe_Modalidade::Grava()
{
    TrazValoresDosControles();
    TomaCodigoBoleto();
    if (Banco() == 41) {
        const QString codigo = Codigo();
        const QString caption = QStringLiteral(".:: Opção Não Disponível ::.");
        // Compensation code 009 belongs to Pix alone, so with a form other than 45 the save is
        // refused.
        if (Campo("CODIGO_COMPENSACAO")->AsString() == QLatin1String("009") && codigo != QLatin1String("45")) {
            ui::Application->MessageBox(
                QStringLiteral("Atenção: Somente é permitido PIX para Forma de Lançamento = \"Transferências via PIX\""),
                caption, ui::MB_OK | ui::MB_ICONINFORMATION);
            core::Abort();
        }
        if (codigo == QLatin1String("45")) {
            const QString tipo = Campo("TIPO_CHAVE")->AsString();
            if (tipo.isEmpty()) {
                ui::Application->MessageBox(
                    QStringLiteral("Atenção: para Forma de Lançamento = \"Transferências via PIX\" é obrigatório o campo "
                                   "\"Tipo PIX\" prenchido! Por favor verifique"),
                    caption, ui::MB_OK | ui::MB_ICONINFORMATION);
                core::Abort();
            }
            // Key type 05 is the one that may go without a key. With another type, a key made only
            // of blanks counts as missing.
            if (tipo != QLatin1String("05") && Campo("CHAVE_PIX")->AsString().trimmed().isEmpty()) {
                ui::Application->MessageBox(
                    QStringLiteral("Atenção: para Forma de Lançamento = \"Transferências via PIX\" é obrigatório o campo "
                                   "\"CHAVE PIX\" prenchido! Por favor verifique"),
                    caption, ui::MB_OK | ui::MB_ICONINFORMATION);
                core::Abort();
            }
        }
    }
    TF_DetailGrid2::Grava();
}

void TF_Titulo_Pagar_Detalhe_Modalidade::VerificaChavePix()
{
    // The paying bank's own key entry when it has one: the checks read the record either way.
    modalidade::TEntradaPix* entrada = nullptr;
    // The paying bank's own entry wins wherever it stands in the list, and the one of 237 is the
    // fallback. For bank 341 with 237 listed first, the loop takes 237 and then replaces it with
    // 341; listed the other way round, 341 is already set and 237 does not displace it.
    for (modalidade::TEntradaPix& e : Pix)
        if (e.Banco == Banco() || (!entrada && e.Banco == 237))
            entrada = &e;
    if (entrada)
        ChavePixExit(*entrada);
}

// Checks the Pix key for code 45, and in return mode for whatever code. Outside return mode the
// base class does the saving; in return mode the row is posted and applied here and the window
// closes itself.
void TF_Titulo_Pagar_Detalhe_Modalidade::B_GravaClick(core::TObject* Sender)
{
    TrazValoresDosControles();
    // A key typed and never left, or filled from the supplier, is checked before anything is stored.
    if (Codigo() == QLatin1String("45") || Devolucao())
        VerificaChavePix();
    if (!Devolucao()) {
        TF_DetailGrid2::B_GravaClick(Sender);
        return;
    }
    // Return mode: the goods return's transaction keeps or undoes the row with everything else.
    TomaCodigoBoleto();
    // This path bypasses the base class's save button, so the boleto code and the pending exit
    // step are dealt with here before the row is posted.
    ExecutaOnExit();
    db::TQuery* q = Modalidade();
    // Post ends the editing state before ApplyUpdates can fail, so the handler puts the row back
    // into edit and passes the error on, leaving the user's values open for correction. Commit is
    // reached only when both steps have succeeded.
    try {
        db::Transaction transacao(*q->Database());
        if (Editando())
            q->Post();
        q->ApplyUpdates();
        transacao.Commit();
    } catch (...) {
        if (!Editando())
            q->Edit();
        throw;
    }
    // Marks the cached changes as stored. It must wait for the commit: after a failure they are
    // still pending and can be applied again.
    q->CommitUpdates();
    Close();
}

// Copies this payment's data into the supplier's record, either the Pix key or the bank account,
// never both, after a confirmation and a check of the user's rights. The pending choices are
// brought into the record before any field is read, so the supplier gets what is on the screen.
void TF_Titulo_Pagar_Detalhe_Modalidade::B_AtualizaCadFornClick(core::TObject*)
{
    if (ui::MessageDlg(QStringLiteral("Confirma a atualização dos dados referente \r a banco, agência e conta-corrente no "
                                      "cadastro do fornecedor?"),
                       ui::mtInformation, {ui::mbYes, ui::mbNo})
        != ui::mrYes)
        return;
    if (LeDireitosUsuario().NO_Update)
        RecusaModalidade(QStringLiteral("Usuário sem permissão para alterar o cadastro do fornecedor!"), ui::mtWarning);
    TrazValoresDosControles();
    const QVariant fornecedor = detalhe_->Titulo()->FieldByName(QStringLiteral("CODIGO_FORNECEDOR"))->Value();
    const int banco = Banco();
    const QString codigo = Codigo();
    // The key is copied only when both conditions hold: one of these four banks and form 45 or 47.
    // Form 45 at bank 33, for example, goes to the account branch.
    const bool pix = (banco == 341 || banco == 237 || banco == 41 || banco == 637)
                     && (codigo == QLatin1String("45") || codigo == QLatin1String("47"));
    // Branch and account are numbers of the supplier's record: text that is not one is refused.
    const auto numero = [this](const char* c, bool& ok) -> QVariant {
        // Empty text leaves `ok` true and returns an absent value, which is later stored as null.
        // "1234" gives the number 1234, while "12-3" sets `ok` to false and the whole update is
        // refused below.
        const QString s = Campo(c)->AsString().trimmed();
        if (s.isEmpty())
            return {};
        qlonglong n = s.toLongLong(&ok);
        return ok ? QVariant(double(n)) : QVariant();
    };
    // Runs before the transaction is opened, so a refused key ends the action with nothing
    // started.
    if (pix)
        VerificaChavePix();
    QString registro;
    try {
        db::TQuery* q = Modalidade();
        db::Transaction transacao(*q->Database());
        core::Owned<db::TQuery> u(CriaQuery(nullptr, QStringLiteral("Q_AtualizaFornecedor")));
        if (pix) {
            u->SQL.SetText(QStringLiteral(R"(UPDATE /*PRG #6018 */ norix_mat.fornecedor SET tipo_chave = :tipo_chave, chave_pix = :chave_pix
 WHERE codigo_fornecedor = :codigo_fornecedor)"));
            u->ParamByName(QStringLiteral("tipo_chave"))->SetAsString(Campo("TIPO_CHAVE")->AsString());
            u->ParamByName(QStringLiteral("chave_pix"))->SetAsString(Campo("CHAVE_PIX")->AsString());
            registro = QStringLiteral("Chave PIX do fornecedor %1: tipo %2").arg(Texto(fornecedor), Campo("TIPO_CHAVE")->AsString());
        } else {
            bool okAgencia = true, okConta = true, okBanco = true;
            const QVariant agencia = numero("CODIGO_AGENCIA_FORNECEDOR", okAgencia);
            const QVariant conta = numero("CONTA_CORRENTE_FORNECEDOR", okConta);
            const QVariant bancoForn = numero("CODIGO_BANCO_FORNECEDOR", okBanco);
            // Thrown before a statement has run. The handler below catches it, so the user sees
            // the general warning and not this text.
            if (!okAgencia || !okConta || !okBanco)
                throw core::Exception(QStringLiteral("valor não numérico"));
            u->SQL.SetText(QStringLiteral(R"(UPDATE /*PRG #6018 */ norix_mat.fornecedor SET codigo_banco = :codigo_banco,
       codigo_agencia = :codigo_agencia, conta_corrente_fornecedor = :conta_corrente_fornecedor,
       digito_agencia = :digito_agencia, digito_conta_corrente = :digito_conta_corrente
 WHERE codigo_fornecedor = :codigo_fornecedor)"));
            const auto numeroOuNulo = [&u](const char* p, const QVariant& v) {
                db::TParam* param = u->ParamByName(QLatin1String(p));
                if (Tem(v))
                    param->SetAsFloat(v.toDouble());
                else {
                    // The parameter is set as a number and then emptied, so an absent branch,
                    // account or bank is written as null and not as 0.
                    param->SetAsFloat(0);
                    param->Clear();
                }
            };
            numeroOuNulo("codigo_banco", bancoForn);
            numeroOuNulo("codigo_agencia", agencia);
            numeroOuNulo("conta_corrente_fornecedor", conta);
            u->ParamByName(QStringLiteral("digito_agencia"))->SetAsString(Campo("DIGITO_AGENCIA_FORNECEDOR")->AsString());
            u->ParamByName(QStringLiteral("digito_conta_corrente"))->SetAsString(Campo("DIGITO_CONTA_FORNECEDOR")->AsString());
            registro = QStringLiteral("Conta do fornecedor %1: banco %2, agência %3-%4, conta %5-%6")
                           .arg(Texto(fornecedor), Texto(bancoForn), Texto(agencia),
                                Campo("DIGITO_AGENCIA_FORNECEDOR")->AsString(), Texto(conta),
                                Campo("DIGITO_CONTA_FORNECEDOR")->AsString());
        }
        u->ParamByName(QStringLiteral("codigo_fornecedor"))->SetAsFloat(fornecedor.toDouble());
        u->ExecSQL();
        // The log row is written in the same transaction as the supplier's update, so neither is
        // kept without the other. Its text holds the account as written, but for Pix only the type
        // of the key and not the key itself.
        core::Owned<db::TQuery> log(CriaQuery(nullptr, QStringLiteral("Q_LogFornecedor"), QStringLiteral(R"(INSERT /*PRG #6018 */ INTO NORIX.LOG_NORIX (USUARIO, DATA, FORM, ACTION, OBSERVACAO)
VALUES (USER, SYSDATE, :form, :action, :observacao))")));
        log->ParamByName(QStringLiteral("form"))->SetAsString(QStringLiteral("TF_Titulo_Pagar_Detalhe_Modalidade"));
        log->ParamByName(QStringLiteral("action"))->SetAsString(QStringLiteral("Atualizar Fornecedor"));
        log->ParamByName(QStringLiteral("observacao"))->SetAsString(registro);
        log->ExecSQL();
        transacao.Commit();
    } catch (const core::EAbort&) {
        throw;
    } catch (const std::exception&) {
        RecusaModalidade(QStringLiteral("Não foi possível atualizar os dados no cad. do forncedor!"), ui::mtWarning);
    }
    if (!pix)
        ui::MessageDlg(QStringLiteral("Dados atualizados!"), ui::mtWarning, {ui::mbOK});
}
