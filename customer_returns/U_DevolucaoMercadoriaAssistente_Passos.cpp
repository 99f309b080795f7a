// The work behind the assistant's action buttons: registration of the return (A), collection
// instruction (B), settlement (C), re-invoicing order (D), shipped boxes (E), payable title (F),
// new receivable title (G), and the reason and abatement-order inputs (H).
#include "customer_returns/U_DevolucaoDigitacaoPedido.h"
#include "customer_returns/U_DevolucaoExportacaoProdutosManual.h"
#include "customer_returns/U_ExportacaoProdutosExpedidos.h"
#include "customer_returns/U_DevolucaoMercadoriaAssistente.h"
#include "customer_returns/U_MotivoDevolucao.h"
#include "framework/Componentes.h"
#include "framework/U_PesquisaGlobal2.h"
#include "globals/U_NORIX.h"
#include "payables/U_Titulo_Pagar.h"
#include "payables/U_Titulo_Pagar_Detalhe.h"
#include "receivables/U_Instrucao_Titulo.h"
#include "receivables/U_Recebimento_Titulo.h"
#include "receivables/U_Titulo_Receber_Novo.h"
#include "receivables/U_Titulo_Receber_Novo_Detalhe.h"
#include "core/Exceptions.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"

namespace {

// Counts an invalid variant and a database null alike as "no value". A zero is a value: a grouped
// order whose note column holds 0 hands 0 back to step A, which does not fall back to the
// context's note and then sends a null note.
bool Vazio(const QVariant& v) { return !v.isValid() || v.isNull(); }

// A window of this cluster shown modally with the assistant as owner and released afterwards,
// also on error.
template <class T, class... A>
void MostraModal(core::TComponent* owner, A&&... args)
{
    core::Owned<T> janela(core::Create<T>(owner, std::forward<A>(args)...));
    janela->ShowModal();
}

} // namespace

// Gives one column of the first row that Q_PedidoAgrupado returns for the returned order, or an
// empty variant when there is no row. The callers ask only when Agrupador is 1, test the answer
// with Vazio, and keep the number they already had when nothing came back.
QVariant TF_DevolucaoMercadoriaAssistente::PrimeiroPedidoAgrupado(const QString& coluna)
{
    // The query is closed first because opening one that is still open would not run it again, and
    // the rows of an earlier call would be read.
    Q_PedidoAgrupado->Close();
    Q_PedidoAgrupado->ParamByName(QStringLiteral("sequencial_pedido"))->SetAsFloat(contexto_.PedidoDevolvido);
    Q_PedidoAgrupado->Open();
    return Q_PedidoAgrupado->IsEmpty() ? QVariant() : Q_PedidoAgrupado->FieldByName(coluna)->Value();
}

// Step A. The return's header and every returned product go to the server in one block, which
// the server undoes as a whole when any part fails: a retry after a failure starts clean.
void TF_DevolucaoMercadoriaAssistente::B_GerarPedidoClick(core::TObject* Sender)
{
    // An answer other than Yes skips to the end of the method, where the button is set from the
    // result of an earlier run, if there was one.
    if (ui::MessageDlg(QStringLiteral("Confirma atualização do pedido? "), ui::mtConfirmation, ui::mbYesNo) == ui::mrYes) {
        try {
            // The order of the tests decides the letter: a weight break wins over every type, so a
            // bonus return with QuebraPeso set becomes "Q" and not "B". Types named in no branch,
            // such as a classification without weight break, end as "D". The letter stays in a
            // member because B_InstrucaoClick tests it for "O" later.
            if (contexto_.QuebraPeso)
                tipo_devolucao = QStringLiteral("Q");
            else if (contexto_.Tipo == tdBonificacao || contexto_.Tipo == tdRetornoBonificacao)
                tipo_devolucao = QStringLiteral("B");
            else if (contexto_.Tipo == tdRefaturamento)
                tipo_devolucao = QStringLiteral("R");
            else if (contexto_.Tipo == tdDevolucaoAbatimentoOutraVenda)
                tipo_devolucao = QStringLiteral("O");
            else
                tipo_devolucao = QStringLiteral("D");

            // The note of the context is the default. For a grouped return it gives way to the
            // note of the first grouped order, if that query finds one.
            double nota = contexto_.NotaSaida;
            if (contexto_.Agrupador == 1) {
                const QVariant agrupada = PrimeiroPedidoAgrupado(QStringLiteral("SEQUENCIAL_NOTA_SAIDA"));
                if (!Vazio(agrupada))
                    nota = agrupada.toDouble();
            }

            // The query has no condition, so each row the session sees in this work table becomes
            // a returned product. The rows are read here first because the block needs one
            // procedure call per product.
            core::Owned<db::TQuery> itens(CriaQuery(nullptr, QStringLiteral("Q_WorkItemPedido"), QStringLiteral(
                "SELECT SEQUENCIAL_PRODUTO, QUANTIDADE, DESCONTO FROM NORIX_VEN.TEMP_ITEM_PEDIDO")));
            itens->Open();
            core::Owned<db::TQuery> bloco(CriaQuery(nullptr, QStringLiteral("Q_IncluiDevolucao")));
            // This local variable ties the block together: INCLUI_DEVOLUCAO fills it, each
            // atualiza_pedido call receives it, and the last statement copies it to the output
            // parameter. The new id is therefore never needed on the client while the block runs.
            bloco->SQL.Add(QStringLiteral("DECLARE v_id_devolucao_pedido NUMBER;"));
            bloco->SQL.Add(QStringLiteral(" begin /* PRG #5123 */ "));
            bloco->SQL.Add(QStringLiteral("   NORIX_VEN.PKG_DEVOLUCAO_PEDIDO.INCLUI_DEVOLUCAO(:P_SEQUENCIAL_PEDIDO, "
                                          ":P_SEQUENCIAL_NOTA_SAIDA, :P_CODIGO_MOTIVO_DEVOLUCAO, :P_TIPO_DEVOLUCAO, "
                                          ":P_SEQUENCIAL_PEDIDO_ABATIMENTO, v_id_devolucao_pedido);"));
            // Holds the values until the text of the block is complete, since the parameters are
            // bound only afterwards. The inner pair is discount first, quantity second, and the
            // element at index n - 1 belongs to the parameters with suffix n.
            QList<std::pair<QVariant, std::pair<QVariant, QVariant>>> produtos;
            for (int n = 1; !itens->Eof(); itens->Next(), ++n) {
                // arg(n) replaces every %1, so two products give sequencial_produto_1 with
                // desconto_1 and sequencial_produto_2 with desconto_2. The names without suffix
                // are the same for the whole return and are bound once, although they appear in
                // each call.
                bloco->SQL.Add(QStringLiteral("   norix_ven.pkg_devolucao_pedido.atualiza_pedido(v_id_devolucao_pedido, "
                                              ":P_SEQUENCIAL_PEDIDO, :P_CODIGO_MOTIVO_DEVOLUCAO, :sequencial_produto_%1, "
                                              ":P_TIPO_DEVOLUCAO, :desconto_%1, :quantidade_devolvida_%1, "
                                              ":P_SEQUENCIAL_PEDIDO_ABATIMENTO);").arg(n));
                produtos.append({itens->FieldByName(QStringLiteral("SEQUENCIAL_PRODUTO"))->Value(),
                                 {itens->FieldByName(QStringLiteral("DESCONTO"))->Value(),
                                  itens->FieldByName(QStringLiteral("QUANTIDADE"))->Value()}});
            }
            bloco->SQL.Add(QStringLiteral("   :P_ID_DEVOLUCAO_PEDIDO := v_id_devolucao_pedido;"));
            bloco->SQL.Add(QStringLiteral(" end; "));
            bloco->ParamByName(QStringLiteral("P_SEQUENCIAL_PEDIDO"))->SetAsFloat(contexto_.PedidoDevolvido);
            db::TParam* pNota = bloco->ParamByName(QStringLiteral("P_SEQUENCIAL_NOTA_SAIDA"));
            // The type is set by hand because a cleared parameter has no value from which a type
            // could be taken. A note of 0 means "none" and goes to the server as null, not as the
            // number 0.
            pNota->DataType = db::ftFloat;
            if (nota != 0)
                pNota->SetAsFloat(nota);
            else
                pNota->Clear();
            bloco->ParamByName(QStringLiteral("P_CODIGO_MOTIVO_DEVOLUCAO"))->SetAsFloat(CurrencyEdit1->Value());
            bloco->ParamByName(QStringLiteral("P_TIPO_DEVOLUCAO"))->SetAsString(tipo_devolucao);
            // Filled only after CurrencyEdit2Exit has accepted an abatement order. In the other
            // returns the number is 0 and the procedures receive a typed null.
            db::TParam* abatimento = bloco->ParamByName(QStringLiteral("P_SEQUENCIAL_PEDIDO_ABATIMENTO"));
            abatimento->DataType = db::ftFloat;
            if (sequencial_pedido_abatimento != 0)
                abatimento->SetAsFloat(sequencial_pedido_abatimento);
            else
                abatimento->Clear();
            for (int n = 1; n <= produtos.size(); ++n) {
                const auto& [produto, valores] = produtos.at(n - 1);
                bloco->ParamByName(QStringLiteral("sequencial_produto_%1").arg(n))->SetValue(produto);
                // Discount and quantity are copied from the work table as they are and may be null
                // there, so their type is fixed before the value is set.
                db::TParam* desconto = bloco->ParamByName(QStringLiteral("desconto_%1").arg(n));
                desconto->DataType = db::ftFloat;
                desconto->SetValue(valores.first);
                db::TParam* quantidade = bloco->ParamByName(QStringLiteral("quantidade_devolvida_%1").arg(n));
                quantidade->DataType = db::ftFloat;
                quantidade->SetValue(valores.second);
            }
            // Type and direction must be known before ExecSQL, and the value can be read only
            // after it.
            db::TParam* id = bloco->ParamByName(QStringLiteral("P_ID_DEVOLUCAO_PEDIDO"));
            id->DataType = db::ftFloat;
            id->ParamType = db::ptOutput;
            bloco->ExecSQL();
            // Steps B and F depend on this id: the instruction window receives it, and the payable
            // title is linked to the return by it. Both therefore have to come after a successful
            // step A.
            contexto_.IdDevolucaoPedido = id->AsFloat();

            ui::MessageDlg(QStringLiteral("Processamento Concluído!"), ui::mtInformation, {ui::mbOK});
            // Remembers that the return is registered. The last line of the method closes the
            // button from this flag, so the same return is not registered a second time from here.
            atualiza_item = true;
            SpeedButton1->SetEnabled(false);
            SpeedButton2->SetEnabled(true);
        } catch (...) {
            // The user may retry; the error is shown, not swallowed.
            atualiza_item = false;
            SpeedButton2->SetEnabled(false);
            SpeedButton1->SetEnabled(true);
            // The rethrow below leaves the method before its last line, so the button has to be
            // opened again here for the retry.
            B_GerarPedido->SetEnabled(true);
            throw;
        }
    }
    // Reached after a success, which closes the button, and after a declined question, which
    // leaves it as the last result demands.
    B_GerarPedido->SetEnabled(!atualiza_item);
}

// Runs when the reason field is left and is also called by SpeedButton17Click after a search. A
// code other than 0 loads its description and opens SpeedButton14. A zero is refused with a
// message, and Abort ends the handler with the focus back in the field.
void TF_DevolucaoMercadoriaAssistente::CurrencyEdit1Exit(core::TObject* Sender)
{
    if (CurrencyEdit1->Value() != 0) {
        const QVariant descricao = U_NORIX::BuscaValorCampo(
            QStringLiteral("NORIX_VEN.MOTIVO_DEVOLUCAO_VENDA"), QStringLiteral("DESCRICAO"),
            QStringLiteral("CODIGO_MOTIVO_DEVOLUCAO_VENDA"), QString(), CurrencyEdit1->Value());
        Label16->SetCaption(descricao.toString());
        SpeedButton14->SetEnabled(true);
        return;
    }
    ui::MessageDlg(QStringLiteral("É necessário informar o motivo da Devolução! "), ui::mtInformation, {ui::mbOK});
    // Setting the focus on a control that cannot take it raises an error of its own, which would
    // replace the quiet abort below.
    if (CurrencyEdit1->CanFocus())
        CurrencyEdit1->SetFocus();
    core::Abort();
}

void TF_DevolucaoMercadoriaAssistente::SpeedButton17Click(core::TObject* Sender)
{
    const QVariant motivo = F_PesquisaGlobal2->Open(QStringLiteral(
        "SELECT /* PRG #5123 */ codigo_motivo_devolucao_venda \"Código\", descricao \"Descrição\""
        "  FROM norix_ven.motivo_devolucao_venda"), 1, 2, 1, pgWordSearch);
    if (Vazio(motivo))
        return;
    CurrencyEdit1->SetValue(motivo.toDouble());
    // A value set by the program does not fire the exit event, so the handler is called by hand to
    // load the description and open the button.
    CurrencyEdit1Exit(CurrencyEdit1);
}

void TF_DevolucaoMercadoriaAssistente::SpeedButton21Click(core::TObject* Sender)
{
    MostraModal<TF_MotivoDevolucao>(this);
}

// Offers the orders that may take the abatement. The list is made from the text of Q_ValidaPedido,
// the query CurrencyEdit2Exit checks with, so a change to its conditions reaches both the list and
// the check.
void TF_DevolucaoMercadoriaAssistente::SpeedButton38Click(core::TObject* Sender)
{
    const QVariant agente = U_NORIX::BuscaValorCampo(QStringLiteral("norix_ven.pedido"), QStringLiteral("codigo_representante"),
                                                     QStringLiteral("sequencial_pedido"), QString(),
                                                     contexto_.PedidoDevolvido);
    // The client and the agent are numbers the program holds, put into the text as numbers.
    QString sql = Q_ValidaPedido->SQL.Text();
    // The cast to a whole number matters: 1234567 as a double would be written "1.23457e+06" by
    // default, while as qint64 it becomes "1234567". The replacements work on a local copy, so the
    // query itself keeps its parameters.
    sql.replace(QStringLiteral(":codigo_cliente"), QString::number(qint64(contexto_.Cliente)));
    sql.replace(QStringLiteral(":codigo_representante"), QString::number(qint64(agente.toDouble())));
    // Takes out the condition on a single order to list them all. The text must match the query's
    // line exactly, with its leading spaces and line break. If that line is edited, nothing is
    // replaced and the parameter stays in the search without a value.
    sql.replace(QStringLiteral("   AND p.sequencial_pedido = :sequencial_pedido\n"), QString());
    const QVariant escolhido = F_PesquisaGlobal2->Open(sql, 1, 1, 1, pgWordSearch);
    if (Vazio(escolhido))
        return;
    CurrencyEdit2->SetValue(escolhido.toDouble());
    CurrencyEdit2Exit(CurrencyEdit2);
}

// Accepts an abatement order only if Q_ValidaPedido finds it for the client of this return and the
// representative of the returned order. Zero or less is ignored and changes nothing. An order that
// is not found closes SpeedButton39 without a message.
void TF_DevolucaoMercadoriaAssistente::CurrencyEdit2Exit(core::TObject* Sender)
{
    if (CurrencyEdit2->Value() <= 0)
        return;
    Q_ValidaPedido->Close();
    Q_ValidaPedido->ParamByName(QStringLiteral("codigo_cliente"))->SetAsFloat(contexto_.Cliente);
    Q_ValidaPedido->ParamByName(QStringLiteral("codigo_representante"))
        ->SetAsFloat(U_NORIX::BuscaValorCampo(QStringLiteral("norix_ven.pedido"), QStringLiteral("codigo_representante"),
                                              QStringLiteral("sequencial_pedido"), QString(), contexto_.PedidoDevolvido)
                         .toDouble());
    Q_ValidaPedido->ParamByName(QStringLiteral("sequencial_pedido"))->SetAsFloat(CurrencyEdit2->Value());
    Q_ValidaPedido->Open();
    if (Q_ValidaPedido->IsEmpty()) {
        SpeedButton39->SetEnabled(false);
        return;
    }
    // Step A sends this number with the header and with each product, and step B looks for the
    // titles of this order when the return type is "O".
    sequencial_pedido_abatimento = CurrencyEdit2->Value();
    SpeedButton39->SetEnabled(true);
}

// The instruction window in return mode on the open titles of `pedidoTitulos`, with the
// instruction of finance-parameter column `colunaInstrucao` preset (none when empty).
static void MostraInstrucao(TF_DevolucaoMercadoriaAssistente& a, double pedidoTitulos, const QString& colunaInstrucao,
                            bool travaTudo, const std::function<void()>& depois)
{
    const TContextoDevolucaoMercadoria& c = a.Contexto();
    try {
        core::Owned<TF_Instrucao_Titulo> instrucao(core::Create<TF_Instrucao_Titulo>(&a));
        instrucao->devolucao = true;
        // A reference into the window, so the assignments fill its own data before it is shown.
        // The order given is the one whose titles are listed, which may be the abatement or
        // grouping order and not the returned one.
        TDevolucaoInstrucao& d = instrucao->dadosDevolucao;
        d.tipo = c.Tipo;
        d.abrangencia = c.Abrangencia;
        d.quebraPeso = c.QuebraPeso;
        d.pedido = pedidoTitulos;
        d.agrupador = c.Agrupador;
        d.idDevolucaoPedido = c.IdDevolucaoPedido;
        d.totalDesconto = c.TotalDesconto;
        d.totalDesconto2 = c.TotalDesconto2;
        d.totalValorIcmsSt = c.TotalValorIcmsSt;
        d.totalGeral = c.TotalGeral;
        d.descontoSobrepreco = c.DescontoSobrepreco;
        d.composicao = c.Composicao;
        instrucao->Q_Titulo->Close();
        // The context may bring its own title query; otherwise the window's standard one is used.
        // Either text has to contain the parameter SEQUENCIAL_PEDIDO, which is bound right after.
        instrucao->Q_Titulo->SQL.SetText(c.SQL_InstrucaoTitulo.isEmpty() ? TF_Instrucao_Titulo::SqlTitulosPedido()
                                                                        : c.SQL_InstrucaoTitulo);
        instrucao->Q_Titulo->ParamByName(QStringLiteral("SEQUENCIAL_PEDIDO"))->SetAsFloat(pedidoTitulos);
        instrucao->Q_Titulo->Open();
        // With the search controls closed, the window stays on the titles loaded above.
        instrucao->ComboBox1->SetEnabled(false);
        instrucao->ComboBox2->SetEnabled(false);
        instrucao->B_Pesquisa->SetEnabled(false);
        // B_InstrucaoClick asks for this stronger lock, while SpeedButton6Click leaves these three
        // controls to the user.
        if (travaTudo) {
            instrucao->CheckBox1->SetEnabled(false);
            instrucao->DBLookupComboBox1->SetEnabled(false);
            instrucao->b_seleciona->SetEnabled(false);
        }
        // Two lookups in a row: the named column of the company's finance parameters gives the
        // instruction code, and that code gives the description shown beside it. With an empty
        // column name both fields stay as the window made them.
        if (!colunaInstrucao.isEmpty()) {
            const QVariant codigo = U_NORIX::BuscaValorCampo(QStringLiteral("norix_fin.parametros"), colunaInstrucao,
                                                             QStringLiteral("codigo_empresa"), QString(), c.Empresa);
            instrucao->Edit_Instrucao->SetText(codigo.toString());
            instrucao->Lb_Instrucao->SetCaption(
                U_NORIX::BuscaValorCampo(QStringLiteral("NORIX_FIN.INSTRUCAO_COBRANCA"), QStringLiteral("DESCRICAO"),
                                         QStringLiteral("CODIGO_INSTRUCAO_COBRANCA"), QString(), codigo)
                    .toString());
        }
        instrucao->ShowModal();
        instrucao->devolucao = false;
    } catch (...) {
        // The caller's buttons are switched also after an error, so the page does not stay stuck
        // on this step. The exception then goes on to be shown.
        depois();
        throw;
    }
    depois();
}

// Step B: the collection instruction of the return on the titles of the returned order (of the
// abatement order for a return into another sale, of the grouping order when there is one).
void TF_DevolucaoMercadoriaAssistente::B_InstrucaoClick(core::TObject* Sender)
{
    SpeedButton37->SetEnabled(false);
    double pedidoTitulos = contexto_.PedidoDevolvido;
    // The letter comes from step A, so that step must have run. This test stands before the
    // grouping test: a grouped return into another sale works on the abatement order, and the
    // grouping query is not run.
    if (tipo_devolucao == QLatin1String("O")) {
        pedidoTitulos = sequencial_pedido_abatimento;
    } else if (contexto_.Agrupador == 1) {
        const QVariant agrupador = PrimeiroPedidoAgrupado(QStringLiteral("SEQUENCIAL_PEDIDO"));
        if (!Vazio(agrupador))
            pedidoTitulos = agrupador.toDouble();
    }
    const int tipo = contexto_.Tipo;
    const bool integral = contexto_.Abrangencia == adIntegral;
    QString coluna;
    // The first matching test wins. A partial tdDevolucao with weight break takes
    // CLASSIFICACAO_SEM_ENVIO, the same return without it takes codigo_instrucao_parcial, and a
    // full one codigo_instrucao_integral. A weight break does not change the column of a
    // tdRefaturamento. A type outside all tests leaves the name empty, and nothing is preset.
    if ((tipo == tdDevolucao && contexto_.QuebraPeso) || tipo == tdClassificacao)
        coluna = QStringLiteral("CLASSIFICACAO_SEM_ENVIO");
    else if ((tipo == tdDevolucao || tipo == tdRefaturamento) && !integral)
        coluna = QStringLiteral("codigo_instrucao_parcial");
    else if (tipo == tdDevolucao || tipo == tdRefaturamento)
        coluna = QStringLiteral("codigo_instrucao_integral");
    else if (tipo == tdBonificacao || tipo == tdRetornoBonificacao)
        coluna = QStringLiteral("CODIGO_BONIFICACAO");
    else if (tipo == tdDevolucaoAbatimentoOutraVenda)
        coluna = QStringLiteral("devolucao_outra_venda_s_envio");
    // Runs once the window is closed, whether or not an instruction was given in it. SpeedButton34
    // is also opened by TituloPagar for page 9, so instruction and title are two ways to the same
    // button.
    MostraInstrucao(*this, pedidoTitulos, coluna, true, [this] {
        SpeedButton5->SetEnabled(false);
        SpeedButton35->SetEnabled(false);
        SpeedButton3->SetEnabled(true);
        SpeedButton8->SetEnabled(true);
        SpeedButton34->SetEnabled(true);
    });
}

// Step B': the instruction of a full return, on the returned order's own titles.
void TF_DevolucaoMercadoriaAssistente::SpeedButton6Click(core::TObject* Sender)
{
    // Only a return and a re-invoicing get a preset here; for the other types the name stays empty
    // and the user chooses the instruction.
    QString coluna;
    if (contexto_.Tipo == tdDevolucao || contexto_.Tipo == tdRefaturamento)
        coluna = contexto_.Abrangencia == adIntegral ? QStringLiteral("codigo_instrucao_integral")
                                                     : QStringLiteral("codigo_instrucao_parcial");
    MostraInstrucao(*this, contexto_.PedidoDevolvido, coluna, false, [this] {
        SpeedButton9->SetEnabled(false);
        SpeedButton7->SetEnabled(true);
    });
}

// Step F: a payable title for the discount, created in the payables window in return mode.
void TF_DevolucaoMercadoriaAssistente::TituloPagar(int paginaChamadora)
{
    // Cleared first, because after the window closes a value other than 0 is what says that a
    // title was created.
    gerou_titulo = 0;
    {
        // The inner block releases the payables window before the link is written and the buttons
        // are changed.
        core::Owned<TF_Titulo_Pagar> pagar(core::Create<TF_Titulo_Pagar>(this));
        pagar->Q_Empresa->Open();
        pagar->Q_TituloPagar->Close();
        pagar->Q_TituloPagar->ParamByName(QStringLiteral("empresa"))
            ->SetAsFloat(pagar->Q_Empresa->FieldByName(QStringLiteral("CODIGO_EMPRESA"))->AsFloat());
        // A row found after NovoRegistro is taken as the new title, which relies on this key
        // matching no stored title.
        pagar->Q_TituloPagar->ParamByName(QStringLiteral("Chave"))->SetAsFloat(0);
        pagar->Q_TituloPagar->Open();
        pagar->utiliza_devolucao = 1;
        pagar->v_EmpresaDevolucao = contexto_.Empresa;
        // The field takes the supplier code of the context here, while step G gives the client
        // code to the receivable's field of the same name.
        pagar->v_ClienteDevolucao = contexto_.Fornecedor;
        pagar->v_ValorDevolucao = contexto_.ValorDevolucao;
        F_Titulo_Pagar_Detalhe->AtivaOuDesativa = true;
        F_Titulo_Pagar_Detalhe->b_parcela->SetEnabled(false);
        F_Titulo_Pagar_Detalhe->NovoRegistro(pagar->MainTable);
        gerou_titulo = pagar->Q_TituloPagar->IsEmpty()
                           ? 0
                           : pagar->Q_TituloPagar->FieldByName(QStringLiteral("sequencial_titulo_pagar"))->AsFloat();
    }
    const bool gerou = gerou_titulo != 0;
    if (gerou) {
        // Links the title to the return registered in step A. A window left without saving gives
        // no title, and then no link is written.
        core::Owned<db::TQuery> liga(CriaQuery(nullptr, QStringLiteral("Q_DevolucaoPedidoPagar"), QStringLiteral(
            "insert into norix_ven.devolucao_pedido_pagar (id_devolucao_pedido_pagar, id_devolucao_pedido, "
            "sequencial_titulo_pagar) values (norix_ven.sq_devolucao_pedido_pagar.NEXTVAL, :id_devolucao_pedido, "
            ":sequencial_titulo_pagar)")));
        liga->ParamByName(QStringLiteral("id_devolucao_pedido"))->SetAsFloat(contexto_.IdDevolucaoPedido);
        liga->ParamByName(QStringLiteral("sequencial_titulo_pagar"))->SetAsFloat(gerou_titulo);
        liga->ExecSQL();
    }
    // Several pages share this method, and only the buttons of the calling page may change. On
    // page 0 a created title turns the caption to "&Concluir" and closes SpeedButton1, the cancel
    // button and the registration; without a title, "&Avançar" and the other buttons are
    // available.
    switch (paginaChamadora) {
    case 0:
        SpeedButton2->SetCaption(gerou ? QStringLiteral("&Concluir") : QStringLiteral("&Avançar"));
        SpeedButton2->SetEnabled(true);
        SpeedButton1->SetEnabled(!gerou);
        Cancelar[0]->SetEnabled(!gerou);
        B_GerarPedido->SetEnabled(!gerou);
        break;
    case 9:
        // A classification finishes only with its instruction or its title: a title window left
        // without saving gives the page back with both choices and "&Concluir" still closed.
        SpeedButton35->SetEnabled(!gerou);
        SpeedButton34->SetEnabled(gerou);
        SpeedButton33->SetEnabled(!gerou);
        B_GerarPedido->SetEnabled(!gerou);
        break;
    // Unlike page 0, this page keeps its cancel button open even when a title was created.
    case 11:
        SpeedButton42->SetCaption(gerou ? QStringLiteral("&Concluir") : QStringLiteral("&Avançar"));
        SpeedButton42->SetEnabled(true);
        SpeedButton43->SetEnabled(!gerou);
        Cancelar[11]->SetEnabled(true);
        break;
    default:
        break;
    }
}

// Step G: a new receivable title in the receivables window.
void TF_DevolucaoMercadoriaAssistente::SpeedButton20Click(core::TObject* Sender)
{
    core::Owned<TF_Titulo_Receber_Novo> receber(core::Create<TF_Titulo_Receber_Novo>(this));
    receber->Q_Empresa->Open();
    db::TQuery* q = receber->Q_Titulo_Receber;
    q->Close();
    q->ParamByName(QStringLiteral("empresa"))->SetAsFloat(receber->Q_Empresa->FieldByName(QStringLiteral("CODIGO_EMPRESA"))->AsFloat());
    // Opened empty (key -1): the list holds only the title created here.
    q->ParamByName(QStringLiteral("Chave"))->SetAsFloat(-1);
    for (const char* p : {"aberto", "liquidado", "vencido"})
        q->ParamByName(QLatin1String(p))->SetAsString(QStringLiteral("N"));
    q->Open();
    titulo_devolucao = true;
    TF_Titulo_Receber_Novo_Detalhe* detalhe = F_Titulo_Receber_Novo_Detalhe;
    // The detail window is reached through its global pointer. Its flag, company, client and
    // amount must be in place before the click on B_Novo below, which starts the new title.
    detalhe->titulo_devolucao = true;
    detalhe->v_EmpresaDevolucao = contexto_.Empresa;
    detalhe->v_ClienteDevolucao = contexto_.Cliente;
    detalhe->v_ValorDevolucao = contexto_.ValorDevolucao;
    receber->B_Novo->Click();
    // The return finishes only with its title saved; a window left without saving drops its row.
    if (q->State() == db::dsInsert || q->State() == db::dsEdit)
        q->Cancel();
    // Judged after the cancel above: a saved title leaves one row and opens the button, while an
    // abandoned insert leaves the list empty and keeps it closed.
    SpeedButton18->SetEnabled(!q->IsEmpty());
}

// Step D: a new order for the returned goods, on the returned order's record.
void TF_DevolucaoMercadoriaAssistente::b_PedidoClick(core::TObject* Sender)
{
    const auto depois = [this] {
        SpeedButton16->SetEnabled(false);
        SpeedButton15->SetEnabled(true);
    };
    try {
        // Q_Pedido must be open before the entry window adds its record to it. An insert there
        // runs Q_PedidoAfterInsert, which draws the number kept in `pedido`, the destination order
        // of step E.
        AbrePedido(contexto_.PedidoDevolvido);
        // List 0 is the one Q_PedidoBeforePost adds each accepted order to, so it is emptied
        // before a new entry starts.
        U_NORIX::LimpaClausulaIn(0);
        core::Owned<TF_DevolucaoDigitacaoPedido> digitacao(core::Create<TF_DevolucaoDigitacaoPedido>(this, *this));
        digitacao->NovoRegistro(Q_Pedido);
    } catch (...) {
        depois();
        throw;
    }
    depois();
}

void TF_DevolucaoMercadoriaAssistente::b_ExpManualClick(core::TObject* Sender)
{
    MostraModal<TF_DevolucaoExportacaoProdutosManual>(this);
}

// Step C: the settlement of the client's open titles in return mode, its search locked on the
// returned order's client.
void TF_DevolucaoMercadoriaAssistente::B_BaixaTituloClick(core::TObject* Sender)
{
    const auto depois = [this] {
        SpeedButton12->SetEnabled(false);
        SpeedButton10->SetEnabled(true);
    };
    try {
        core::Owned<TF_Recebimento_Titulo> baixa(core::Create<TF_Recebimento_Titulo>(this));
        baixa->devolucao = true;
        // Only a return or a re-invoicing can count as full here; a bonus return with full scope
        // still gives false.
        baixa->devolucao_integral = (contexto_.Tipo == tdDevolucao || contexto_.Tipo == tdRefaturamento)
                                    && contexto_.Abrangencia == adIntegral;
        // Both company lookups run the same statement. The text has to be replaced before Q_Local
        // is opened, and the keys below are set once both lists have their rows.
        baixa->Q_Local->SQL.SetText(baixa->Q_Empresa->SQL.Text());
        baixa->Q_Empresa->Open();
        baixa->Q_Local->Open();
        baixa->DBLookupComboBox1->SetKeyValue(1);
        baixa->DBLookupComboBox3->SetKeyValue(1);
        baixa->DataBase->SetDate(core::Date());
        baixa->ComboBox1->SetItemIndex(2);
        // Choosing the item from the program does not fire the change event, so its handler is
        // called by hand.
        baixa->ComboBox1Change(baixa->ComboBox1);
        baixa->Edit2->SetText(QString::number(qint64(contexto_.Cliente)));
        baixa->Label2->SetCaption(U_NORIX::BuscaValorCampo(QStringLiteral("NORIX_FIN.CLIENTE"), QStringLiteral("RAZAO_SOCIAL"),
                                                           QStringLiteral("CODIGO_CLIENTE"), QString(), contexto_.Cliente)
                                      .toString());
        // The controls are of different classes, so the list names their common base type. Closing
        // them keeps the search on the client filled in above.
        for (ui::TControl* c : std::initializer_list<ui::TControl*>{baixa->DBLookupComboBox1, baixa->DBLookupComboBox3,
                                                                    baixa->DataBase, baixa->ComboBox1, baixa->Edit2,
                                                                    baixa->Edit_Mes, baixa->b_cliente})
            c->SetEnabled(false);
        baixa->ShowModal();
        baixa->devolucao = false;
    } catch (...) {
        depois();
        throw;
    }
    depois();
}
// Step E: the returned order's boxes to the order generated for them. A full re-invoicing moves
// every box at once; otherwise the user moves them in the transfer window.
void TF_DevolucaoMercadoriaAssistente::SpeedButton22Click(core::TObject* Sender)
{
    // Fifteen significant digits keep an order number whole in the question; the default of six
    // would show 1234567 in exponent form.
    const auto numero = [](double v) { return QString::number(v, 'g', 15); };
    if (contexto_.Tipo == tdRefaturamento && contexto_.Abrangencia == adIntegral) {
        if (ui::MessageDlg(QStringLiteral("Deseja exportar todas as caixas do pedido origem (") + numero(contexto_.PedidoDevolvido)
                               + QStringLiteral(") para o pedido destino (") + numero(pedido) + QStringLiteral(") gerado?"),
                           ui::mtConfirmation, ui::mbYesNo)
            != ui::mrYes)
            return;
        // This window is never shown. The code fills its fields and calls their exit handlers in
        // the order a user would pass through them, because setting a value does not fire those
        // events: origin order, destination order, then the items of each side.
        core::Owned<TF_ExportacaoProdutosExpedidos> exportacao(core::Create<TF_ExportacaoProdutosExpedidos>(this));
        exportacao->executandoDevolucao = true;
        exportacao->nedtPedOrigem->SetValue(contexto_.PedidoDevolvido);
        exportacao->nedtPedOrigemExit(exportacao->nedtPedOrigem);
        exportacao->nedtPedDestino->SetValue(pedido);
        exportacao->nedtPedDestinoExit(exportacao->nedtPedDestino);
        // All items on both sides, so that the boxes are there to move.
        exportacao->Edt_ItemOrigem->SetText(QStringLiteral("0"));
        exportacao->Edt_ItemOrigemExit(exportacao->Edt_ItemOrigem);
        exportacao->Edt_ItemDestino->SetText(QStringLiteral("0"));
        exportacao->Edt_ItemDestinoExit(exportacao->Edt_ItemDestino);
        // Has to come last, as it moves what the handlers above have loaded for the two orders.
        exportacao->btnOrigemDestinoTodosClick(exportacao->btnOrigemDestinoTodos);
        return;
    }
    core::Owned<TF_ExportacaoProdutosExpedidos> exportacao(core::Create<TF_ExportacaoProdutosExpedidos>(this));
    exportacao->executandoDevolucao = true;
    exportacao->nedtPedOrigem->SetValue(contexto_.PedidoDevolvido);
    // The destination is the number drawn when step D inserted its order, so that step comes
    // before this one.
    exportacao->nedtPedDestino->SetValue(pedido);
    exportacao->ShowModal();
}
