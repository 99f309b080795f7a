/*
 * Collects the data for the freight of the selected invoices and hands it to a stored procedure
 * that generates the freight. The constructor builds the screen and ties the search buttons to the
 * edits. FormShow decides between manual and automatic mode, adds up quantities and weights and
 * proposes carrier and sender. The exit handlers then turn typed codes into labels and values.
 * B_GerarClick writes the invoice keys to key list 1, sends the fields to the server in the same
 * transaction and opens the freight list. The invoice dataset belongs to the caller, so loops over
 * it put its cursor back.
 */
#include "freight/U_GerarFrete.h"

#include <cmath>
#include <optional>

#include "framework/Componentes.h"
#include "framework/U_PesquisaGlobal2.h"
#include "freight/U_Fretes_CTRC.h"
#include "globals/U_NORIX.h"
#include "core/Exceptions.h"
#include "platform/data/TDatabase.h"
#include "platform/ui/Dialogs.h"

using namespace U_NORIX;

namespace {

// Writes a number the way the fields show it, with a decimal comma and no thousands separator:
// 1234.5 with 3 decimals becomes "1234,500". Valor reads this form back.
QString Numero(double valor, int decimais)
{
    return QString::number(valor, 'f', decimais).replace(u'.', u',');
}

// Reads a field with dots as thousands separators and the comma as decimal mark, so "1.234,56"
// gives 1234.56. The dots must go before the comma is turned into one. Blank or unreadable text
// gives 0.
double Valor(const ui::TEdit* e)
{
    return e->Text().trimmed().replace(u'.', QString()).replace(u',', u'.').toDouble();
}

// A lone "0" counts as blank, like an empty field, so the exit handlers clear their labels instead
// of looking up code 0.
bool SemTexto(const QString& t)
{
    return t.trimmed().isEmpty() || t.trimmed() == u"0";
}

// The carrier field holds a carrier's number; any other text names no carrier.
std::optional<double> NumeroTransportadora(const ui::TEdit* e)
{
    bool ok = false;
    const double v = e->Text().trimmed().toDouble(&ok);
    return ok && std::isfinite(v) ? std::optional<double>(v) : std::nullopt;
}

} // namespace

// The bookmarks are moved into the window, but the dataset and the load context are kept as a
// pointer and a reference. Both must therefore outlive this window, and the bookmarks must stay
// valid for that dataset.
TF_GerarFrete::TF_GerarFrete(core::TComponent* owner, db::TQuery* Q_Nota_Fiscal, std::vector<db::TBookmark> selecionadas,
                             const TContextoRomaneio& contexto)
    : TF_Single_Form(owner), notas_(Q_Nota_Fiscal), selecionadas_(std::move(selecionadas)), contexto_(contexto)
{
    SetName(QStringLiteral("F_GerarFrete"));
    SetCaption(QStringLiteral("Gerar Frete"));
    SetClientWidth(560);
    SetClientHeight(536);
    B_Gerar = CriaBotao(this, ToolBar1, QStringLiteral("B_Gerar"), QStringLiteral("Gerar Frete"), QString(), 90, 30);
    // Builds an edit with its label 16 pixels above it, so y is the top of the edit and not of the
    // pair. Captions are read as UTF-8 because they can carry accents, while component names are
    // plain Latin-1.
    const auto edit = [&](ui::TWinControl* pai, const char* nome, const char* rotulo, int x, int y, int w) {
        CriaLabel(this, pai, QStringLiteral("Lb_") + QString::fromLatin1(nome), QString::fromUtf8(rotulo), x, y - 16);
        auto* e = CriaComponente<ui::TEdit>(this, pai, QString::fromLatin1(nome));
        e->SetBounds(x, y, w, 21);
        return e;
    };
    auto* corpo = CriaPainel(this, this, QStringLiteral("Panel_Corpo"), ui::alClient);
    Edit_Remetente = edit(corpo, "Edit_Remetente", "Remetente", 8, 24, 70);
    b_remetente = CriaBotaoPesquisa(this, corpo, QStringLiteral("b_remetente"), 80, 24);
    LabelRemetente = CriaLabel(this, corpo, QStringLiteral("LabelRemetente"), QString(), 104, 26);
    LabelUFRemetente = CriaLabel(this, corpo, QStringLiteral("LabelUFRemetente"), QString(), 420, 26);

    GroupManual = CriaComponente<ui::TGroupBox>(this, corpo, QStringLiteral("GroupManual"));
    GroupManual->SetCaption(QStringLiteral("Preço Frete"));
    GroupManual->SetBounds(8, 52, 540, 110);
    Edit_Preco = edit(GroupManual, "Edit_Preco", "Preço Frete", 8, 36, 60);
    b_preco = CriaBotaoPesquisa(this, GroupManual, QStringLiteral("b_preco"), 70, 36);
    LabelDestino = CriaLabel(this, GroupManual, QStringLiteral("LabelDestino"), QString(), 96, 38);
    LabelTipoFrete = CriaLabel(this, GroupManual, QStringLiteral("LabelTipoFrete"), QString(), 320, 38);
    Edit_ValorTonelada = edit(GroupManual, "Edit_ValorTonelada", "Valor / Tonelada", 420, 36, 100);
    Edit_Natureza = edit(GroupManual, "Edit_Natureza", "Natureza Carga", 8, 80, 60);
    b_natureza = CriaBotaoPesquisa(this, GroupManual, QStringLiteral("b_natureza"), 70, 80);
    LabelNatureza = CriaLabel(this, GroupManual, QStringLiteral("LabelNatureza"), QString(), 96, 82);

    // Takes exactly the same place as GroupManual. FormShow shows one of the two and hides the
    // other, so a change to one group's bounds has to be made to both.
    GroupAutomatico = CriaComponente<ui::TGroupBox>(this, corpo, QStringLiteral("GroupAutomatico"));
    GroupAutomatico->SetCaption(QStringLiteral("Frete Automático"));
    GroupAutomatico->SetBounds(8, 52, 540, 110);
    RadioTipoFrete = CriaComponente<ui::TRadioGroup>(this, GroupAutomatico, QStringLiteral("RadioTipoFrete"));
    RadioTipoFrete->SetCaption(QStringLiteral("Tipo Frete"));
    RadioTipoFrete->SetBounds(8, 18, 300, 40);
    RadioTipoFrete->SetColumns(3);
    // The order is part of the data: B_GerarClick sends the index plus 1, which gives the codes of
    // the price table, 1 CARNE, 2 FARINHA and 3 SEBO.
    for (const char* c : {"Carne", "Farinha", "Sebo"})
        RadioTipoFrete->Items()->Add(QString::fromLatin1(c));
    Edit_NaturezaAuto = edit(GroupAutomatico, "Edit_NaturezaAuto", "Natureza Carga", 8, 80, 60);
    b_natureza_auto = CriaBotaoPesquisa(this, GroupAutomatico, QStringLiteral("b_natureza_auto"), 70, 80);
    LabelNaturezaAuto = CriaLabel(this, GroupAutomatico, QStringLiteral("LabelNaturezaAuto"), QString(), 96, 82);

    Edit_PesoNotas = edit(corpo, "Edit_PesoNotas", "Peso Notas", 8, 188, 100);
    Edit_QtdeItens = edit(corpo, "Edit_QtdeItens", "Qtde Itens", 118, 188, 100);
    Edit_ConsiderarPeso = edit(corpo, "Edit_ConsiderarPeso", "Considerar Peso", 228, 188, 100);
    // These two are totals worked out by FormShow and can't be typed over. Edit_ConsiderarPeso
    // starts with the same weight but stays open, so the user can have another weight considered.
    for (ui::TEdit* e : {Edit_PesoNotas, Edit_QtdeItens}) {
        e->SetReadOnly(true);
        e->SetColor(ui::clBtnFace);
    }
    Edit_Transportadora = edit(corpo, "Edit_Transportadora", "Transportadora", 8, 232, 70);
    b_transportadora = CriaBotaoPesquisa(this, corpo, QStringLiteral("b_transportadora"), 80, 232);
    LabelTransportadora = CriaLabel(this, corpo, QStringLiteral("LabelTransportadora"), QString(), 104, 234);
    RadioQuemPaga = CriaComponente<ui::TRadioGroup>(this, corpo, QStringLiteral("RadioQuemPaga"));
    RadioQuemPaga->SetCaption(QStringLiteral("Quem Paga"));
    RadioQuemPaga->SetBounds(8, 262, 200, 40);
    RadioQuemPaga->SetColumns(2);
    // The order matters here too: FormShow selects by index, and B_GerarClick sends 0 for the
    // first item and 1 otherwise.
    RadioQuemPaga->Items()->Add(QStringLiteral("Pago"));
    RadioQuemPaga->Items()->Add(QStringLiteral("A Pagar"));
    CriaLabel(this, corpo, QStringLiteral("Lb_Memo_Observacao"), QStringLiteral("Observação"), 8, 310);
    Memo_Observacao = CriaComponente<ui::TMemo>(this, corpo, QStringLiteral("Memo_Observacao"));
    // The window loses the hidden group's height: the memo must end within what is left.
    Memo_Observacao->SetBounds(8, 326, 440, 56);
    Memo_Observacao->SetMaxLength(200);
    b_observacao_padrao = CriaSpeedButton(this, corpo, QStringLiteral("b_observacao_padrao"), QStringLiteral("Padrão"), 456, 326, 90);
    b_observacao_padrao->SetHint(QStringLiteral("Observação padrão (F8)"));
    b_observacao_transporte = CriaSpeedButton(this, corpo, QStringLiteral("b_observacao_transporte"),
                                              QStringLiteral("Transporte"), 456, 356, 90);

    // NVL keeps the natures whose SITUACAO is null, since in Oracle a bare comparison of null with
    // 'I' would drop them. The click handlers copy this text because they run long after the
    // constructor has returned.
    const QString naturezas = QStringLiteral(R"(SELECT ID_NATUREZA_CARGA "Código", DESCRICAO "Descrição"
  FROM NORIX_PEC.NATUREZA_CARGA WHERE NVL(SITUACAO, ' ') <> 'I' ORDER BY 1)");
    Edit_Remetente->OnExit = ui::Method(this, &TF_GerarFrete::RemetenteExit);
    Edit_Preco->OnExit = ui::Method(this, &TF_GerarFrete::PrecoExit);
    // Both nature fields share one handler, so each lambda passes its own edit and label.
    Edit_Natureza->OnExit = [this](core::TObject*) { NaturezaExit(Edit_Natureza, LabelNatureza); };
    Edit_NaturezaAuto->OnExit = [this](core::TObject*) { NaturezaExit(Edit_NaturezaAuto, LabelNaturezaAuto); };
    Edit_Transportadora->OnExit = ui::Method(this, &TF_GerarFrete::TransportadoraExit);
    b_remetente->OnClick = [this](core::TObject*) {
        Pesquisa(Edit_Remetente, SqlEntidadesDoUsuario(QStringLiteral("ENTIDADE")), 1, 2, 1);
    };
    // The SQL is put together at the click, with the company of the context at that moment. The
    // company goes through toLongLong, so what is joined to the text is a plain number.
    b_preco->OnClick = [this](core::TObject*) {
        Pesquisa(Edit_Preco, QStringLiteral(R"(SELECT ID_PRECO_FRETE "Código", COMPLEMENTO_CIDADE "Descrição",
       DECODE(TIPO_FRETE, 1, 'CARNE', 2, 'FARINHA', 3, 'SEBO') "Tipo Frete"
  FROM NORIX_PEC.PRECO_FRETE WHERE CODIGO_EMPRESA = )") + QString::number(contexto_.CodigoEmpresa().toLongLong())
                             + QStringLiteral(" ORDER BY COMPLEMENTO_CIDADE, TIPO_FRETE"),
                 1, 2, 1);
    };
    b_natureza->OnClick = [this, naturezas](core::TObject*) { Pesquisa(Edit_Natureza, naturezas, 1, 2, 1); };
    b_natureza_auto->OnClick = [this, naturezas](core::TObject*) { Pesquisa(Edit_NaturezaAuto, naturezas, 1, 2, 1); };
    // The search offers just the carriers that accept the subcontracting note. A number typed by
    // hand isn't limited in this way, so ObservacaoTransporteClick tests the same flag again.
    b_transportadora->OnClick = [this](core::TObject*) {
        Pesquisa(Edit_Transportadora, QStringLiteral(R"(SELECT SEQUENCIAL_TRANSPORTADORA "Código", RAZAO_SOCIAL "Razão Social"
  FROM NORIX_VEN.TRANSPORTADORA WHERE ACEITA_OBS_SUBCONTRATO = 1 ORDER BY 2)"), 1, 2, 1);
    };
    // Pairs every searchable edit with its own button for the F3 key. A new field with a search
    // needs a row here as well as its OnClick.
    const std::pair<ui::TEdit*, ui::TSpeedButton*> pesquisas[] = {{Edit_Remetente, b_remetente}, {Edit_Preco, b_preco},
                                                                  {Edit_Natureza, b_natureza}, {Edit_NaturezaAuto, b_natureza_auto},
                                                                  {Edit_Transportadora, b_transportadora}};
    for (auto [e, b] : pesquisas)
        e->OnKeyDown = ui::ClickOnF3(b, true);
    Memo_Observacao->OnKeyDown = [this](core::TObject*, int& Key, ui::TShiftState) {
        // Key 119 is F8, the shortcut named in the hint of the standard observation button.
        if (Key == 119)
            ObservacaoPadraoClick(Memo_Observacao);
    };
    b_observacao_padrao->OnClick = ui::Method(this, &TF_GerarFrete::ObservacaoPadraoClick);
    b_observacao_transporte->OnClick = ui::Method(this, &TF_GerarFrete::ObservacaoTransporteClick);
    B_Gerar->OnClick = ui::Method(this, &TF_GerarFrete::B_GerarClick);
}

// Runs a search and puts the chosen value into the edit as if the user had typed it and left the
// field. The last three numbers go to the search window unchanged.
void TF_GerarFrete::Pesquisa(ui::TEdit* edit, const QString& sql, int resultado, int coluna, int operador)
{
    const QVariant escolhido = F_PesquisaGlobal2->Open(sql, resultado, coluna, operador, pgWordSearch);
    // With nothing chosen, the edit and its label stay as they were.
    if (escolhido.isNull() || !escolhido.isValid())
        return;
    edit->SetText(escolhido.toString());
    // Setting the text from code is not leaving the field, so the exit handler is called by hand.
    // Without it the label, and for a price also the value, would still belong to the previous
    // code.
    if (edit->OnExit)
        edit->OnExit(edit);
}

// Fills the window in a fixed order: the mode first, because it decides whether order keys are
// gathered, then the sums over the selected invoices, then the weights and the visible group, and
// last who pays and the sender.
void TF_GerarFrete::FormShow(core::TObject* Sender)
{
    TF_Single_Form::FormShow(Sender);
    const QVariant empresa = contexto_.CodigoEmpresa();
    // The company's parameter picks the mode. Null converts to 0 and so means manual.
    automatico_ = BuscaValorCampo(QStringLiteral("NORIX_VEN.PARAMETROS"), QStringLiteral("CALCULA_FRETE_AUTOMATICO"),
                                  QStringLiteral("CODIGO_EMPRESA"), QString(), empresa)
                      .toInt()
                  != 0;
    // A radio group with nothing chosen has index -1, which would reach the server as type 0.
    // Starting on the first item makes the type at least 1.
    RadioTipoFrete->SetItemIndex(0);
    double peso = 0, itens = 0;
    // Invoices in situation C or R add nothing to the totals. A sum without GROUP BY still returns
    // one row, here with zeros through NVL, so the fields can be read without testing for an empty
    // result.
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_ItensNota"), QStringLiteral(
        R"(SELECT NVL(SUM(I.QUANTIDADE), 0) QUANTIDADE, NVL(SUM(I.PESO), 0) PESO
  FROM NORIX_VEN.ITEM_SAIDA_PRODUTO I, NORIX_MAT.NOTA_SAIDA N
 WHERE I.SEQUENCIAL_NOTA_SAIDA = N.SEQUENCIAL_NOTA_SAIDA AND N.SEQUENCIAL_NOTA_SAIDA = :nota
   AND NVL(N.SITUACAO, ' ') NOT IN ('C', 'R'))")));
    // Key list 0 must be emptied before the loop fills it, or orders left there earlier could
    // enter the automatic weight and freight value.
    if (automatico_)
        LimpaClausulaIn(0);
    // The loop moves the cursor of the caller's own dataset, so the position is kept here and
    // restored after the loop.
    const db::TBookmark aqui = notas_->GetBookmark();
    for (const db::TBookmark& b : selecionadas_) {
        notas_->GotoBookmark(b);
        // The same query serves every invoice: it is closed, given the next key and opened again.
        q->Close();
        q->ParamByName(QStringLiteral("nota"))->SetValue(notas_->FieldByName(QStringLiteral("SEQUENCIAL_NOTA_SAIDA"))->Value());
        q->Open();
        itens += q->FieldByName(QStringLiteral("QUANTIDADE"))->AsFloat();
        peso += q->FieldByName(QStringLiteral("PESO"))->AsFloat();
        // Two invoices of the same order pass the same key twice. The query below tests the list
        // with EXISTS, so the repeated key doesn't count the order twice.
        if (automatico_)
            InsereClausulaIn(0, notas_->FieldByName(QStringLiteral("SEQUENCIAL_PEDIDO"))->Value());
    }
    notas_->GotoBookmark(aqui);
    Edit_QtdeItens->SetText(Numero(itens, 3));
    if (automatico_) {
        // Per order of the load in key list 0: its freight value and the gross weight of its items
        // with their tares, a batch item by its batches (each with the batch's weighed tare, else
        // the product's), any other by its weight and the product's tare per unit invoiced.
        core::Owned<db::TQuery> a(CriaQuery(nullptr, QStringLiteral("Q_FreteAutomatico"), QStringLiteral(
            R"(SELECT R.SEQUENCIAL_TRANSPORTADORA, P.SEQUENCIAL_PEDIDO, P.NUMERO_PEDIDO, C.RAZAO_SOCIAL, C.CIDADE, C.UF,
       MAX(P.VALOR_FRETE) VALOR_FRETE,
       SUM(CASE WHEN EXISTS (SELECT 1 FROM NORIX_VEN.ITEM_PEDIDO_LOTE L WHERE L.SEQUENCIAL_ITEM_PEDIDO = I.SEQUENCIAL_ITEM_PEDIDO)
                THEN (SELECT NVL(SUM(NVL(L.PESO, 0)
                                     + CASE WHEN PR.TIPO_CLASSIFICACAO = 'CCO' THEN 0
                                            WHEN NVL(LE.TARA_TOTAL, 0) <> 0 THEN LE.TARA_TOTAL
                                            ELSE NVL(PR.EMBALAGEM_INDIVIDUAL, 0) * NVL(PR.QUANTIDADE_EMBALAGEM, 0)
                                                 + NVL(E.PESO, 0) + NVL(PR.TARA_PRODUCAO, 0) END), 0)
                        FROM NORIX_VEN.ITEM_PEDIDO_LOTE L
                        LEFT JOIN NORIX_PCP.LOTE_ENTRADA LE ON LE.ID_LOTE_ENTRADA = L.ID_LOTE
                       WHERE L.SEQUENCIAL_ITEM_PEDIDO = I.SEQUENCIAL_ITEM_PEDIDO)
                ELSE NVL(I.QUANTIDADE_PESO, 0)
                     + CASE WHEN PR.TIPO_CLASSIFICACAO = 'CCO' THEN 0
                            ELSE (NVL(PR.EMBALAGEM_INDIVIDUAL, 0) * NVL(PR.QUANTIDADE_EMBALAGEM, 0) + NVL(E.PESO, 0)
                                  + NVL(PR.TARA_PRODUCAO, 0)) * NVL(I.QUANTIDADE_FATURAR, 0) END
           END) PESO_BRUTO
  FROM NORIX_VEN.ROMANEIO R
  JOIN NORIX_VEN.PEDIDO P ON P.SEQUENCIAL_ROMANEIO = R.SEQUENCIAL_ROMANEIO
  JOIN NORIX_VEN.ITEM_PEDIDO I ON I.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO
  JOIN NORIX_FIN.CLIENTE C ON C.CODIGO_CLIENTE = P.CODIGO_CLIENTE
  LEFT JOIN NORIX_VEN.PRODUTO PR ON PR.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO
  LEFT JOIN NORIX_VEN.EMBALAGEM E ON E.ID_EMBALAGEM = PR.ID_EMBALAGEM
 WHERE R.SEQUENCIAL_ROMANEIO = :romaneio
   AND EXISTS (SELECT 1 FROM NORIX.CLAUSULA_IN K WHERE K.CHAVE = 0 AND K.NUMERO = P.SEQUENCIAL_PEDIDO)
 GROUP BY R.SEQUENCIAL_TRANSPORTADORA, P.SEQUENCIAL_PEDIDO, P.NUMERO_PEDIDO, C.RAZAO_SOCIAL, C.CIDADE, C.UF)")));
        // Example for an item without batches: weight 1000, 10 packages of 0.1 each, packaging
        // weight 0.5 and production tare 0.2 give a tare of 1.7 per unit. With 50 units invoiced
        // the gross weight is 1000 + 85 = 1085.
        a->ParamByName(QStringLiteral("romaneio"))->SetValue(contexto_.SequencialRomaneio());
        a->Open();
        double pesoBruto = 0, valorFrete = 0;
        QVariant transportadora;
        // There is one row per order. The join repeats the order's freight value on each of its
        // items, so the query takes MAX and not SUM: an order of 150 with three items counts 150,
        // not 450.
        for (a->First(); !a->Eof(); a->Next()) {
            // The rows all belong to the same load and repeat its carrier, so the first value
            // found is enough.
            if (!transportadora.isValid())
                transportadora = a->FieldByName(QStringLiteral("SEQUENCIAL_TRANSPORTADORA"))->Value();
            pesoBruto += a->FieldByName(QStringLiteral("PESO_BRUTO"))->AsFloat();
            valorFrete += a->FieldByName(QStringLiteral("VALOR_FRETE"))->AsFloat();
        }
        Edit_PesoNotas->SetText(Numero(pesoBruto, 3));
        Edit_ConsiderarPeso->SetText(Numero(pesoBruto, 3));
        // In automatic mode this field holds the summed freight value of the orders and not a
        // price per ton. Its group is hidden below, but B_GerarClick still reads the field and
        // sends it as valor_frete.
        Edit_ValorTonelada->SetText(Numero(valorFrete, 2));
        Edit_Transportadora->SetText(transportadora.isNull() || !transportadora.isValid() ? QString() : transportadora.toString());
        // The text was set from code, so the carrier's name has to be fetched by a direct call.
        TransportadoraExit(Edit_Transportadora);
        GroupManual->SetVisible(false);
        GroupAutomatico->SetVisible(true);
        // Both groups are 110 high, so the window ends up at 426 in either mode. The controls
        // under the groups have fixed positions and do not move up.
        SetClientHeight(536 - GroupManual->Height());
    } else {
        // Manual mode uses the weight stored on the invoice items, without the tares that
        // automatic mode adds.
        Edit_PesoNotas->SetText(Numero(peso, 3));
        Edit_ConsiderarPeso->SetText(Numero(peso, 3));
        GroupManual->SetVisible(true);
        GroupAutomatico->SetVisible(false);
        SetClientHeight(536 - GroupAutomatico->Height());
    }
    // Frete "E" in the load context selects "Pago". Other values, blank included, select "A
    // Pagar", and the user can still change it.
    RadioQuemPaga->SetItemIndex(contexto_.Frete() == u"E" ? 0 : 1);
    // The proposed sender is the entity registered under the company's own tax number.
    core::Owned<db::TQuery> e(CriaQuery(nullptr, QStringLiteral("Q_Remetente"), QStringLiteral(
        R"(SELECT E.ID_ENTIDADE FROM NORIX_VEN.ENTIDADE E, NORIX_FIS.EMPRESA F
 WHERE F.CODIGO_EMPRESA = :empresa AND E.CPF_CNPJ = F.CGC)")));
    e->ParamByName(QStringLiteral("empresa"))->SetValue(empresa);
    e->Open();
    // Once found, the sender is fixed: edit and search button are both disabled, as leaving the
    // button active would still let it be changed. With no match the user has to enter one.
    if (!e->IsEmpty()) {
        Edit_Remetente->SetText(e->Fields(0)->AsString());
        RemetenteExit(Edit_Remetente);
        Edit_Remetente->SetEnabled(false);
        Edit_Remetente->SetColor(ui::clBtnFace);
        b_remetente->SetEnabled(false);
    }
}

// Shows the sender's name and state. Blank or 0 clears both labels, so nothing remains from an
// earlier sender.
void TF_GerarFrete::RemetenteExit(core::TObject* Sender)
{
    if (SemTexto(Edit_Remetente->Text())) {
        LabelRemetente->SetCaption(QString());
        LabelUFRemetente->SetCaption(QString());
        return;
    }
    const QString id = Edit_Remetente->Text().trimmed();
    LabelRemetente->SetCaption(
        BuscaValorCampo(QStringLiteral("NORIX_VEN.ENTIDADE"), QStringLiteral("NOME"), QStringLiteral("ID_ENTIDADE"), QString(), id)
            .toString());
    // The state is reached in steps: the client record of the entity gives the postal code, the
    // postal code gives the city, and the city gives the state. A gap at one step means that no
    // state can be derived.
    const QVariant cep = BuscaValorCampo(QStringLiteral("NORIX_FIN.CLIENTE"), QStringLiteral("CEP"), QStringLiteral("ID_ENTIDADE"),
                                         QString(), id);
    const QVariant cidade = BuscaValorCampo(QStringLiteral("NORIX_FIN.CEP"), QStringLiteral("CODIGO_CIDADE"),
                                            QStringLiteral("CEP"), QString(), cep);
    LabelUFRemetente->SetCaption(BuscaValorCampo(QStringLiteral("NORIX_FIN.CIDADE"), QStringLiteral("UF"),
                                                 QStringLiteral("CODIGO_CIDADE"), QString(), cidade)
                                     .toString());
}

// Brings in the destination, the freight type and the value of the chosen price. The value can be
// typed over afterwards, but leaving the price field again reads the price anew and replaces what
// was typed.
void TF_GerarFrete::PrecoExit(core::TObject* Sender)
{
    if (SemTexto(Edit_Preco->Text())) {
        LabelDestino->SetCaption(QString());
        LabelTipoFrete->SetCaption(QString());
        Edit_ValorTonelada->SetText(Numero(0, 2));
        return;
    }
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_Preco"), QStringLiteral(
        R"(SELECT COMPLEMENTO_CIDADE, DECODE(TIPO_FRETE, 1, 'CARNE', 2, 'FARINHA', 3, 'SEBO') TIPO, VALOR_FRETE
  FROM NORIX_PEC.PRECO_FRETE WHERE ID_PRECO_FRETE = :preco AND CODIGO_EMPRESA = :empresa)")));
    q->ParamByName(QStringLiteral("preco"))->SetAsString(Edit_Preco->Text().trimmed());
    q->ParamByName(QStringLiteral("empresa"))->SetValue(contexto_.CodigoEmpresa());
    q->Open();
    // The price must belong to the company of the load and have a destination; one without a
    // destination is refused just like an unknown code.
    if (q->IsEmpty() || q->FieldByName(QStringLiteral("COMPLEMENTO_CIDADE"))->AsString().isEmpty()) {
        ui::MessageDlg(QStringLiteral("Código preço frete inválido!"), ui::mtError, {ui::mbOK});
        if (Edit_Preco->CanFocus())
            Edit_Preco->SetFocus();
        // Leaves the handler before the labels and the value are touched, with the focus already
        // back on the code to be corrected.
        core::Abort();
    }
    LabelDestino->SetCaption(q->FieldByName(QStringLiteral("COMPLEMENTO_CIDADE"))->AsString());
    LabelTipoFrete->SetCaption(q->FieldByName(QStringLiteral("TIPO"))->AsString());
    Edit_ValorTonelada->SetText(Numero(q->FieldByName(QStringLiteral("VALOR_FRETE"))->AsFloat(), 2));
}

// Serves both nature fields. Unlike a price, a nature without a description is not refused here: a
// null result becomes an empty label and the user can go on.
void TF_GerarFrete::NaturezaExit(ui::TEdit* edit, ui::TLabel* rotulo)
{
    rotulo->SetCaption(SemTexto(edit->Text())
                           ? QString()
                           : BuscaValorCampo(QStringLiteral("NORIX_PEC.NATUREZA_CARGA"), QStringLiteral("DESCRICAO"),
                                             QStringLiteral("ID_NATUREZA_CARGA"), QString(), edit->Text().trimmed())
                                 .toString());
}

void TF_GerarFrete::TransportadoraExit(core::TObject* Sender)
{
    if (SemTexto(Edit_Transportadora->Text())) {
        LabelTransportadora->SetCaption(QString());
        return;
    }
    // Text that is no number ends here quietly, without a lookup. B_GerarClick is where it is
    // refused with a message.
    if (!NumeroTransportadora(Edit_Transportadora))
        return;
    const QVariant nome = BuscaValorCampo(QStringLiteral("NORIX_VEN.TRANSPORTADORA"), QStringLiteral("RAZAO_SOCIAL"),
                                          QStringLiteral("SEQUENCIAL_TRANSPORTADORA"), QString(),
                                          Edit_Transportadora->Text().trimmed());
    if (nome.isValid() && !nome.isNull())
        LabelTransportadora->SetCaption(nome.toString());
}

// Reached from the button and from F8 in the memo. The text comes from the company's parameters
// and replaces what the memo holds, so it has to be chosen before the transport note, which is
// added to the text.
void TF_GerarFrete::ObservacaoPadraoClick(core::TObject* Sender)
{
    const QString padrao = BuscaValorCampo(QStringLiteral("NORIX_VEN.PARAMETROS"), QStringLiteral("OBSERVACAO_CTRC"),
                                           QStringLiteral("CODIGO_EMPRESA"), QString(), contexto_.CodigoEmpresa())
                               .toString();
    if (padrao.isEmpty()) {
        ui::MessageDlg(QStringLiteral("Observação não cadastrada"), ui::mtError, {ui::mbOK});
        return;
    }
    Memo_Observacao->SetText(padrao);
}

// Adds the subcontracting sentence to the observation. It needs a carrier that is filled in and
// allows the note; otherwise a message is shown and the memo stays unchanged.
void TF_GerarFrete::ObservacaoTransporteClick(core::TObject* Sender)
{
    // Both tests are needed: "0" is a valid number but counts as blank, while "ABC" is not blank
    // but is no number.
    if (SemTexto(Edit_Transportadora->Text()) || !NumeroTransportadora(Edit_Transportadora)) {
        ui::MessageDlg(QStringLiteral("Informe a Transportadora!"), ui::mtWarning, {ui::mbOK});
        if (Edit_Transportadora->CanFocus())
            Edit_Transportadora->SetFocus();
        return;
    }
    const QString codigo = Edit_Transportadora->Text().trimmed();
    // A null flag converts to 0 and so refuses the note, the same as an explicit 0.
    if (BuscaValorCampo(QStringLiteral("NORIX_VEN.TRANSPORTADORA"), QStringLiteral("ACEITA_OBS_SUBCONTRATO"),
                        QStringLiteral("SEQUENCIAL_TRANSPORTADORA"), QString(), codigo)
            .toInt()
        == 0) {
        ui::MessageDlg(QStringLiteral("Observação não permitida para esta Transportadora! "), ui::mtInformation, {ui::mbOK});
        if (Edit_Transportadora->CanFocus())
            Edit_Transportadora->SetFocus();
        return;
    }
    // Reads one column of the current load, so the brand, plate and state of the vehicle below
    // come from the load and not from the carrier's record.
    const auto romaneio = [&](const char* coluna) {
        return BuscaValorCampo(QStringLiteral("NORIX_VEN.ROMANEIO"), QString::fromLatin1(coluna),
                               QStringLiteral("SEQUENCIAL_ROMANEIO"), QString(), contexto_.SequencialRomaneio())
            .toString();
    };
    const QString nome = BuscaValorCampo(QStringLiteral("NORIX_VEN.TRANSPORTADORA"), QStringLiteral("RAZAO_SOCIAL"),
                                         QStringLiteral("SEQUENCIAL_TRANSPORTADORA"), QString(), codigo)
                             .toString();
    // Appends instead of replacing, which keeps the standard observation or typed text in front of
    // the sentence.
    Memo_Observacao->SetText(Memo_Observacao->Text() + QStringLiteral("TRANSPORTE SUBCONTRATADO COM ") + nome
                             + QStringLiteral(", PROPRIETARIA DO VEICULO MARCA ") + romaneio("MARCA_VEICULO")
                             + QStringLiteral(", PLACA ") + romaneio("PLACA_VEICULO") + QStringLiteral(", UF ")
                             + romaneio("UF_PLACA"));
}

// Checks the carrier, then writes the key list and calls the server in one transaction, and at the
// end shows the freight list and closes this window.
void TF_GerarFrete::B_GerarClick(core::TObject* Sender)
{
    // The package needs a carrier number: ask for one before anything is written.
    const std::optional<double> transportadora = NumeroTransportadora(Edit_Transportadora);
    if (!transportadora) {
        ui::MessageDlg(QStringLiteral("Informe a Transportadora!"), ui::mtWarning, {ui::mbOK});
        if (Edit_Transportadora->CanFocus())
            Edit_Transportadora->SetFocus();
        return;
    }
    // The block has no parameter for the invoices. Their keys go into key list 1, so the list must
    // be filled before the block runs.
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_GerarFrete"), QStringLiteral(
        R"(BEGIN
  norix_pec.pkg_frete_ctrc.gerar_frete(:sequencial_romaneio, :id_entidade_remetente, :id_preco_frete, :id_natureza_carga,
    :quem_paga, :observacao, :sequencial_transportadora, :considerar_peso, :valor_frete, :peso_nota, :tipo_frete);
END;)")));
    q->Database()->RunInTransaction([&] {
        // List 1 holds invoice keys, apart from list 0, where FormShow puts order keys. It is
        // emptied first so that keys of an earlier run don't join this one.
        LimpaClausulaIn(1);
        const db::TBookmark aqui = notas_->GetBookmark();
        for (const db::TBookmark& b : selecionadas_) {
            notas_->GotoBookmark(b);
            InsereClausulaIn(1, notas_->FieldByName(QStringLiteral("SEQUENCIAL_NOTA_SAIDA"))->Value());
        }
        notas_->GotoBookmark(aqui);
        const auto p = [&](const char* nome) { return q->ParamByName(QString::fromLatin1(nome)); };
        p("sequencial_romaneio")->SetValue(contexto_.SequencialRomaneio());
        // The codes are whole numbers without separators and are converted directly. An empty
        // field gives 0 and not null, as happens with the price in automatic mode, where its group
        // is hidden.
        p("id_entidade_remetente")->SetAsFloat(Edit_Remetente->Text().trimmed().toDouble());
        p("id_preco_frete")->SetAsFloat(Edit_Preco->Text().trimmed().toDouble());
        // Takes the nature from the group that is visible in the current mode; the other field
        // can't be reached by the user.
        p("id_natureza_carga")->SetAsFloat((automatico_ ? Edit_NaturezaAuto : Edit_Natureza)->Text().trimmed().toDouble());
        p("quem_paga")->SetAsInteger(RadioQuemPaga->ItemIndex() == 0 ? 0 : 1);
        p("observacao")->SetAsString(Memo_Observacao->Text());
        p("sequencial_transportadora")->SetAsFloat(*transportadora);
        p("considerar_peso")->SetAsFloat(Valor(Edit_ConsiderarPeso));
        p("valor_frete")->SetAsFloat(Valor(Edit_ValorTonelada));
        p("peso_nota")->SetAsFloat(Valor(Edit_PesoNotas));
        // Turns the zero-based index into the type code, for example Farinha at index 1 into 2.
        p("tipo_frete")->SetAsInteger(RadioTipoFrete->ItemIndex() + 1);
        q->ExecSQL();
    });
    {
        // The inner block destroys the list window as soon as the user closes it, before this
        // window closes itself.
        core::Owned<TF_Fretes_CTRC> lista(core::Create<TF_Fretes_CTRC>(nullptr));
        lista->ShowModal();
    }
    Close();
}
