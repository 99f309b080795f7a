/*
 * Builds a modal wizard whose pages are hidden tabs and moves the user through them according to
 * the kind of goods return. The constructor creates the controls and queries and wires the
 * buttons; FormShow then picks the first page from the shared context, and the forward and back
 * handlers choose the next one from the return's kind and, in places, its scope. Handlers that
 * open a page usually also set which of its buttons are enabled, and some button captions double
 * as state that decides between advancing and finishing. The outcome travels back through the
 * context: Finaliza marks it finished, while cancelling empties the return first and marks it
 * unfinished.
 */
#include "customer_returns/U_DevolucaoMercadoriaAssistente.h"

#include "framework/Componentes.h"
#include "globals/U_NORIX.h"
#include "platform/ui/Dialogs.h"

#include <QLinearGradient>
#include <QPainter>

// Points at the running assistant only while ExecutaAssistenteDevolucao is inside its modal loop,
// and is null before and after, so users of it must check for null.
TF_DevolucaoMercadoriaAssistente* F_DevolucaoMercadoriaAssistente = nullptr;

namespace {

// These captions are compared as well as shown: several click handlers finish the assistant when
// their button reads exactly Concluir. Changing a caption on a button therefore changes what its
// click does.
const QString Voltar = QStringLiteral("< &Voltar");
const QString Avancar = QStringLiteral("&Avançar >");
const QString Concluir = QStringLiteral("&Concluir");

// The picture on the left of every page: a box going back along an arrow.
QPixmap FiguraAssistente()
{
    QPixmap p(120, 240);
    QPainter g(&p);
    // The gradient covers the whole pixmap before anything else is drawn, because a new QPixmap
    // starts with undefined contents.
    QLinearGradient fundo(0, 0, 0, 240);
    fundo.setColorAt(0, QColor(0x1f, 0x4e, 0x8c));
    fundo.setColorAt(1, QColor(0x9c, 0xc3, 0xe6));
    g.fillRect(p.rect(), fundo);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(Qt::white, 3));
    g.setBrush(QColor(0xd9, 0xa4, 0x5b));
    g.drawRect(30, 110, 60, 50);
    g.drawLine(30, 110, 45, 95);
    g.drawLine(90, 110, 105, 95);
    g.drawLine(45, 95, 105, 95);
    g.drawLine(105, 95, 105, 145);
    g.drawLine(105, 145, 90, 160);
    g.setBrush(Qt::NoBrush);
    // Qt measures arc angles in sixteenths of a degree, so 180 * 16 = 2880 is a half circle,
    // running counter-clockwise from the right-hand side. The two lines that follow form the arrow
    // head at its left end, x = 25, y = 65.
    g.drawArc(25, 40, 70, 50, 0, 180 * 16);
    g.drawLine(25, 65, 18, 55);
    g.drawLine(25, 65, 34, 57);
    return p;
}

} // namespace

// The context is kept by reference and written to while the form runs, so the caller's object must
// outlive the form.
TF_DevolucaoMercadoriaAssistente::TF_DevolucaoMercadoriaAssistente(core::TComponent* owner,
                                                                   TContextoDevolucaoMercadoria& contexto)
    : ui::TForm(owner), contexto_(contexto)
{
    SetName(QStringLiteral("F_DevolucaoMercadoriaAssistente"));
    SetCaption(QStringLiteral("Assistente - Devolução Mercadoria"));
    SetBorderIcons(ui::biMinimize);
    SetPosition(ui::poScreenCenter);
    SetClientWidth(498);
    SetClientHeight(307);
    OnShow = ui::Method(this, &TF_DevolucaoMercadoriaAssistente::FormShow);

    Notebook1 = CriaComponente<ui::TPageControl>(this, this, QStringLiteral("Notebook1"));
    Notebook1->SetAlign(ui::alClient);
    // Painted once and given to all twelve images, which have the same 120 by 240 size as the
    // pixmap, so nothing is distorted by the stretching.
    const QPixmap figura = FiguraAssistente();
    // All pages must exist before the helpers below are used, since those look up their parent in
    // Paginas by page number.
    for (int i = 0; i < 12; ++i) {
        ui::TTabSheet* pagina = CriaAba(this, Notebook1, QStringLiteral("Pagina%1").arg(i), QStringLiteral("Pagina%1").arg(i));
        pagina->SetTabVisible(false);   // a notebook: pages change by code only
        Paginas[std::size_t(i)] = pagina;
        ui::TImage* imagem = CriaComponente<ui::TImage>(this, pagina, QStringLiteral("Image%1").arg(i + 1));
        imagem->SetBounds(8, 8, 120, 240);
        imagem->SetStretch(true);
        imagem->Picture()->SetPixmap(figura);
    }
    // Stacks one label per text line, 18 pixels apart from top 24, and numbers the names from 1:
    // the second line of page 0 is Lb_Pagina0_2 at top 42.
    const auto textos = [&](int pagina, std::initializer_list<const char*> linhas) {
        int top = 24;
        int n = 0;
        for (const char* linha : linhas) {
            CriaLabel(this, Paginas[std::size_t(pagina)], QStringLiteral("Lb_Pagina%1_%2").arg(pagina).arg(++n),
                      QString::fromUtf8(linha), 144, top);
            top += 18;
        }
    };
    const auto botao = [&](int pagina, const QString& nome, const QString& legenda, int left, int top, int width) {
        return CriaSpeedButton(this, Paginas[std::size_t(pagina)], nome, legenda, left, top, width);
    };
    // Bottom row of a page: back, forward and cancel.
    const auto navegacao = [&](int pagina, const QString& voltar, const QString& avancar,
                               const QString& legendaAvancar, ui::TSpeedButton*& bVoltar, ui::TSpeedButton*& bAvancar) {
        // The created buttons are handed back through references to the member pointers. Back
        // covers x 232 to 312 and forward 314 to 394, which leaves room for the cancel button at
        // 406 to 486 inside the 498-pixel client width.
        bVoltar = botao(pagina, voltar, Voltar, 232, 268, 80);
        bAvancar = botao(pagina, avancar, legendaAvancar, 314, 268, 80);
    };

    textos(0, {"Clique no Botão Atualiza Pedido Devolvido para atualizar", "os Valores de Desconto e quantidade devolvida no ",
               "Pedido que está sendo devolvido.", "Clique em Avançar  para continuar, e Cancelar para encerrar."});
    B_GerarPedido = botao(0, QStringLiteral("B_GerarPedido"), QStringLiteral("&Atualiza Pedido Devolvido"), 190, 140, 250);
    navegacao(0, QStringLiteral("SpeedButton1"), QStringLiteral("SpeedButton2"), Avancar, SpeedButton1, SpeedButton2);

    textos(1, {"Clique no Botão Instrução para realizar o a Concessão de ", "Abatimento."});
    B_Instrucao = botao(1, QStringLiteral("B_Instrucao"), QStringLiteral("&Instrução"), 230, 140, 170);
    navegacao(1, QStringLiteral("SpeedButton5"), QStringLiteral("SpeedButton3"), Concluir, SpeedButton5, SpeedButton3);

    textos(2, {"Clique no Botão Instrução para realizar o a Devolução ", "Integral."});
    SpeedButton6 = botao(2, QStringLiteral("SpeedButton6"), QStringLiteral("&Instrução"), 230, 140, 170);
    navegacao(2, QStringLiteral("SpeedButton9"), QStringLiteral("SpeedButton7"), Avancar, SpeedButton9, SpeedButton7);

    textos(3, {"Clique no Botão Baixa Título para efetuar a Baixa do(s) ", "Título(s)."});
    B_BaixaTitulo = botao(3, QStringLiteral("B_BaixaTitulo"), QStringLiteral("&Baixa Título"), 230, 140, 170);
    navegacao(3, QStringLiteral("SpeedButton12"), QStringLiteral("SpeedButton10"), Concluir, SpeedButton12, SpeedButton10);

    textos(4, {"Clique no Botão Gerar Pedido para Gerar um Novo Pedido", "para os produtos devolvidos."});
    b_Pedido = botao(4, QStringLiteral("b_Pedido"), QStringLiteral("&Gerar Pedido"), 230, 140, 170);
    navegacao(4, QStringLiteral("SpeedButton16"), QStringLiteral("SpeedButton15"), Avancar, SpeedButton16, SpeedButton15);

    textos(5, {"Clique no Botão Instrução para realizar a Instrução desejada."});
    SpeedButton4 = botao(5, QStringLiteral("SpeedButton4"), QStringLiteral("&Instrução"), 230, 140, 170);
    navegacao(5, QStringLiteral("SpeedButton11"), QStringLiteral("SpeedButton8"), Concluir, SpeedButton11, SpeedButton8);

    textos(6, {"Informe o motivo da Devolução:"});
    // This label sits at top 74 to clear the page's text line at 24; the edit goes directly below
    // it.
    CriaLabel(this, Paginas[6], QStringLiteral("Label15"), QStringLiteral("Motivo"), 144, 74);
    CurrencyEdit1 = CriaComponente<ui::TCurrencyEdit>(this, Paginas[6], QStringLiteral("CurrencyEdit1"));
    CurrencyEdit1->SetBounds(144, 90, 80, 21);
    CurrencyEdit1->SetDecimalPlaces(0);
    CurrencyEdit1->SetDisplayFormat(QStringLiteral("0"));
    SpeedButton17 = CriaBotaoPesquisa(this, Paginas[6], QStringLiteral("SpeedButton17"), 226, 90);
    SpeedButton21 = botao(6, QStringLiteral("SpeedButton21"), QStringLiteral("Motivos"), 252, 88, 70);
    SpeedButton21->SetHint(QStringLiteral("Cadastro de Motivos de Devolução"));
    Label16 = CriaLabel(this, Paginas[6], QStringLiteral("Label16"), QStringLiteral("-"), 144, 118);
    // Page 6 has no back button: its cancel takes that position, so the row is built by hand
    // instead of through navegacao.
    SpeedButton13 = botao(6, QStringLiteral("SpeedButton13"), QStringLiteral("&Cancelar"), 232, 268, 80);
    SpeedButton14 = botao(6, QStringLiteral("SpeedButton14"), QStringLiteral("&Avançar>"), 314, 268, 80);

    textos(7, {"Clique no botão abaixo para lançar o Título a Receber:"});
    SpeedButton20 = botao(7, QStringLiteral("SpeedButton20"), QStringLiteral("&Título a Receber"), 230, 140, 170);
    navegacao(7, QStringLiteral("SpeedButton19"), QStringLiteral("SpeedButton18"), Concluir, SpeedButton19, SpeedButton18);

    textos(8, {"Se desejar tranportar os Produtos Expedidos do Pedido", "Devolvido para o Pedido a ser Refaturado, clique no",
               "botão abaixo."});
    SpeedButton22 = botao(8, QStringLiteral("SpeedButton22"), QStringLiteral("Exportação dos Produtos Expedidos"), 160, 120, 300);
    b_ExpManual = botao(8, QStringLiteral("b_ExpManual"), QStringLiteral("Exportação dos Produtos - Manual"), 160, 150, 300);
    navegacao(8, QStringLiteral("SpeedButton24"), QStringLiteral("SpeedButton23"), Avancar, SpeedButton24, SpeedButton23);

    textos(9, {"Clique no Botão Instrução para realizar a Concessão de ", "Abatimento, ou no Botão Titulo Pagar para fazer um ",
               "lançamento no valor do desconto."});
    SpeedButton33 = botao(9, QStringLiteral("SpeedButton33"), QStringLiteral("&Instrução"), 160, 140, 150);
    SpeedButton37 = botao(9, QStringLiteral("SpeedButton37"), QStringLiteral("&Título Pagar"), 320, 140, 150);
    navegacao(9, QStringLiteral("SpeedButton35"), QStringLiteral("SpeedButton34"), Concluir, SpeedButton35, SpeedButton34);

    textos(10, {"Informe o Pedido de Venda para Abatimento:"});
    CriaLabel(this, Paginas[10], QStringLiteral("Label18"), QStringLiteral("Pedido"), 144, 74);
    CurrencyEdit2 = CriaComponente<ui::TCurrencyEdit>(this, Paginas[10], QStringLiteral("CurrencyEdit2"));
    CurrencyEdit2->SetBounds(144, 90, 100, 21);
    CurrencyEdit2->SetDecimalPlaces(0);
    CurrencyEdit2->SetDisplayFormat(QStringLiteral("0"));
    CurrencyEdit2->SetReadOnly(true);   // filled only from the search
    SpeedButton38 = CriaBotaoPesquisa(this, Paginas[10], QStringLiteral("SpeedButton38"), 246, 90);
    navegacao(10, QStringLiteral("SpeedButton40"), QStringLiteral("SpeedButton39"), Avancar, SpeedButton40, SpeedButton39);

    cxRadioGroup1 = CriaComponente<ui::TcxRadioGroup>(this, Paginas[11], QStringLiteral("cxRadioGroup1"));
    cxRadioGroup1->SetBounds(144, 40, 300, 90);
    cxRadioGroup1->AddItem(QStringLiteral("Instrução"));
    cxRadioGroup1->AddItem(QStringLiteral("Título a Pagar"));
    // The instruction is preselected, so a user who just clicks forward on page 11 takes the
    // instruction route in SpeedButton42Click.
    cxRadioGroup1->SetItemIndex(0);
    navegacao(11, QStringLiteral("SpeedButton43"), QStringLiteral("SpeedButton42"), Avancar, SpeedButton43, SpeedButton42);
    // Each page's cancel comes last on its bottom row, after the page's own buttons: Alt+C reaches a
    // page's "&Concluir" before its "&Cancelar".
    for (int i = 0; i < 12; ++i) {
        // Page 6 already has its own cancel button, so Cancelar[6] stays null and must not be
        // dereferenced.
        if (i == 6)
            continue;
        Cancelar[std::size_t(i)] = botao(i, QStringLiteral("B_Cancelar%1").arg(i), QStringLiteral("&Cancelar"), 406, 268, 80);
        Cancelar[std::size_t(i)]->OnClick = ui::Method(this, &TF_DevolucaoMercadoriaAssistente::CancelarClick);
    }

    // Yields a row only when the order belongs to the given client and representative and still
    // has at least one receivable title without a settlement date. EXISTS keeps it to one row per
    // order however many open titles there are.
    Q_ValidaPedido = CriaQuery(this, QStringLiteral("Q_ValidaPedido"), QStringLiteral(
        R"(SELECT p.sequencial_pedido "Pedido", p.codigo_empresa "Empresa", p.sequencial_romaneio "Romaneio",
       p.data_emissao "Emissão"
  FROM norix_ven.pedido p
 WHERE p.codigo_cliente = :codigo_cliente
   AND p.codigo_representante = :codigo_representante
   AND p.sequencial_pedido = :sequencial_pedido
   AND EXISTS (SELECT 1 FROM norix_fin.relacionamento_titulo_receber r, norix_fin.titulo_receber t
                WHERE r.sequencial_pedido = p.sequencial_pedido
                  AND t.sequencial_titulo_receber = r.sequencial_titulo_receber
                  AND t.Data_Baixa IS NULL))"));
    // Finds the distribution orders that contain the given order, with their outgoing invoices,
    // and keeps only those linked to a receivable title. The ordering makes the lowest
    // distribution order come first, so a reader of the first row gets a stable answer.
    Q_PedidoAgrupado = CriaQuery(this, QStringLiteral("Q_PedidoAgrupado"), QStringLiteral(
        R"(SELECT d.sequencial_pedido, n.sequencial_nota_saida, n.nota_saida, n.valor_total
  FROM norix_ven.distribuicao_pedido d, norix_ven.item_distribuicao_pedido ip, norix_mat.nota_saida n
 WHERE ip.sequencial_pedido_distribuicao = d.sequencial_pedido
   AND ip.sequencial_pedido = :sequencial_pedido
   AND n.sequencial_pedido = d.sequencial_pedido
   AND EXISTS (SELECT 1 FROM norix_fin.relacionamento_titulo_receber r
                WHERE r.sequencial_pedido = d.sequencial_pedido)
 ORDER BY d.sequencial_pedido)"));
    // SpeedButton2Click reads OPERACAO_CATEGORIA from here to decide whether a bonus return needs
    // any further page.
    Q_Verifica_Categoria = CriaQuery(this, QStringLiteral("Q_Verifica_Categoria"), QStringLiteral(
        R"(SELECT PEDIDO.SEQUENCIAL_PEDIDO, C.DESCRICAO DESCRICAO_CATEGORIA, C.OPERACAO_CATEGORIA
  FROM NORIX_VEN.PEDIDO PEDIDO, NORIX_VEN.CATEGORIA_PEDIDO C
 WHERE C.SEQUENCIAL_CATEGORIA_PEDIDO = PEDIDO.SEQUENCIAL_CATEGORIA_PEDIDO
   AND PEDIDO.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO)"));
    CriaPedido();

    const auto liga = [this](ui::TSpeedButton* b, void (TF_DevolucaoMercadoriaAssistente::*handler)(core::TObject*)) {
        b->OnClick = ui::Method(this, handler);
    };
    using A = TF_DevolucaoMercadoriaAssistente;
    liga(SpeedButton14, &A::SpeedButton14Click);
    liga(SpeedButton13, &A::SpeedButton13Click);
    liga(SpeedButton39, &A::SpeedButton39Click);
    // Going back from page 10 or from page 0 leads to the reason page in both cases. An abatement
    // on another sale thus passes through page 10 again on its way forward.
    SpeedButton40->OnClick = [this](core::TObject*) { MostraPagina(6); };
    SpeedButton1->OnClick = [this](core::TObject*) { MostraPagina(6); };
    liga(SpeedButton2, &A::SpeedButton2Click);
    liga(SpeedButton3, &A::SpeedButton3Click);
    for (ui::TSpeedButton* b : {SpeedButton5, SpeedButton11, SpeedButton35})
        liga(b, &A::VoltarInstrucaoClick);
    // Page 3 opens with its finishing button disabled, so merely arriving there does not let the
    // user end the assistant.
    SpeedButton7->OnClick = [this](core::TObject*) {
        MostraPagina(3);
        SpeedButton12->SetEnabled(true);
        SpeedButton10->SetEnabled(false);
    };
    liga(SpeedButton9, &A::SpeedButton9Click);
    SpeedButton12->OnClick = [this](core::TObject*) { MostraPagina(2); };
    SpeedButton10->OnClick = [this](core::TObject*) { Finaliza(); };
    liga(SpeedButton15, &A::SpeedButton15Click);
    liga(SpeedButton16, &A::SpeedButton16Click);
    liga(SpeedButton8, &A::SpeedButton8Click);
    // Page 1 is re-entered with forward disabled again. Its caption is left alone: page 7 is
    // reached only while that caption is not Concluir, so the next click still leads to page 7.
    SpeedButton19->OnClick = [this](core::TObject*) {
        MostraPagina(1);
        SpeedButton5->SetEnabled(true);
        SpeedButton3->SetEnabled(false);
    };
    SpeedButton18->OnClick = [this](core::TObject*) { Finaliza(); };
    liga(SpeedButton23, &A::SpeedButton23Click);
    SpeedButton24->OnClick = [this](core::TObject*) {
        MostraPagina(4);
        SpeedButton16->SetEnabled(false);
        SpeedButton15->SetEnabled(true);
    };
    SpeedButton34->OnClick = [this](core::TObject*) { Finaliza(); };
    SpeedButton43->OnClick = [this](core::TObject*) { MostraPagina(8); };
    liga(SpeedButton42, &A::SpeedButton42Click);

    liga(B_GerarPedido, &A::B_GerarPedidoClick);
    // The instruction buttons of pages 1, 5 and 9 share one handler.
    for (ui::TSpeedButton* b : {B_Instrucao, SpeedButton4, SpeedButton33})
        liga(b, &A::B_InstrucaoClick);
    liga(SpeedButton6, &A::SpeedButton6Click);
    liga(B_BaixaTitulo, &A::B_BaixaTituloClick);
    liga(b_Pedido, &A::b_PedidoClick);
    liga(SpeedButton22, &A::SpeedButton22Click);
    liga(b_ExpManual, &A::b_ExpManualClick);
    // On page 9 the instruction and the payable title are alternatives: choosing the title
    // disables the instruction button before the title step starts. The argument is the number of
    // the calling page.
    SpeedButton37->OnClick = [this](core::TObject*) {
        SpeedButton33->SetEnabled(false);
        TituloPagar(9);
    };
    liga(SpeedButton20, &A::SpeedButton20Click);
    liga(SpeedButton17, &A::SpeedButton17Click);
    liga(SpeedButton21, &A::SpeedButton21Click);
    liga(SpeedButton38, &A::SpeedButton38Click);
    CurrencyEdit1->OnExit = ui::Method(this, &A::CurrencyEdit1Exit);
    CurrencyEdit2->OnExit = ui::Method(this, &A::CurrencyEdit2Exit);
    // The F3 handler is kept in a variable because OnKeyDown holds a single handler here, and the
    // wrapper below has to add Enter without losing F3.
    const ui::TKeyEvent f3Motivo = ui::ClickOnF3(SpeedButton17);
    CurrencyEdit1->OnKeyDown = [this, f3Motivo](core::TObject* s, int& Key, ui::TShiftState Shift) {
        // Enter checks the reason at once, with the focus still in the field. Leaving the field
        // afterwards runs the same handler again, so CurrencyEdit1Exit has to cope with being
        // repeated on an unchanged value.
        if (Key == ui::VK_RETURN)
            CurrencyEdit1Exit(CurrencyEdit1);
        else
            f3Motivo(s, Key, Shift);
    };
    CurrencyEdit2->OnKeyDown = ui::ClickOnF3(SpeedButton38);
}

void TF_DevolucaoMercadoriaAssistente::MostraPagina(int pagina)
{
    // Only switches the page. Button states are not touched, so a caller that needs them reset
    // must do it itself; plain back moves rely on them staying as they were.
    Notebook1->SetActivePageIndex(pagina);
}

void TF_DevolucaoMercadoriaAssistente::Finaliza()
{
    // Set before closing, because ExecutaAssistenteDevolucao returns this flag as soon as the
    // modal loop ends.
    contexto_.Finalizado = true;
    Close();
}

void TF_DevolucaoMercadoriaAssistente::FormShow(core::TObject* Sender)
{
    ui::TForm::FormShow(Sender);
    sequencial_pedido_abatimento = 0;
    atualiza_item = false;
    // An instruction-only run starts and ends on page 5: back is disabled, and the Concluir
    // caption makes SpeedButton8Click finish instead of moving to page 4. The other kinds start
    // with the reason on page 6, where forward is disabled at first.
    if (contexto_.Tipo == tdInstrucoes) {
        MostraPagina(5);
        SpeedButton11->SetEnabled(false);
        SpeedButton8->SetCaption(Concluir);
        SpeedButton8->SetEnabled(false);
    } else {
        MostraPagina(6);
        SpeedButton14->SetEnabled(false);
    }
    SpeedButton1->SetEnabled(false);
    contexto_.AssistenteAtivo = 1;
}

void TF_DevolucaoMercadoriaAssistente::SpeedButton14Click(core::TObject* Sender)
{
    switch (contexto_.Tipo) {
    // These kinds go straight to the registration page. Its forward button is disabled on arrival
    // so that the registration cannot be skipped by clicking through.
    case tdDevolucao: case tdRefaturamento: case tdBonificacao: case tdRetornoBonificacao: case tdClassificacao:
    case tdDevolucaoTituloPagar:
        MostraPagina(0);
        SpeedButton1->SetEnabled(true);
        SpeedButton2->SetEnabled(false);
        break;
    // This kind first needs the sale that receives the abatement, so page 10 comes before page 0;
    // SpeedButton39Click then opens page 0 in the same state as the branch above.
    case tdDevolucaoAbatimentoOutraVenda:
        MostraPagina(10);
        SpeedButton39->SetEnabled(false);
        SpeedButton40->SetEnabled(true);
        Cancelar[10]->SetEnabled(true);
        break;
    default:
        break;
    }
}

void TF_DevolucaoMercadoriaAssistente::SpeedButton39Click(core::TObject* Sender)
{
    MostraPagina(0);
    SpeedButton1->SetEnabled(true);
    SpeedButton2->SetEnabled(false);
}

void TF_DevolucaoMercadoriaAssistente::SpeedButton2Click(core::TObject* Sender)
{
    // The main fork after registration: instruction on page 1 or 5, a new order on page 4, a
    // choice of instruction or title on page 9, or the payable title without leaving page 0.
    switch (contexto_.Tipo) {
    case tdDevolucao: case tdBonificacao:
        MostraPagina(1);
        SpeedButton5->SetEnabled(true);
        // Page 1 is shared with the bonus-return branch, which labels this button Avancar, so the
        // caption is set on every entry to select between finishing and going on to page 7.
        SpeedButton3->SetCaption(Concluir);
        SpeedButton3->SetEnabled(false);
        break;
    case tdRefaturamento:
        MostraPagina(4);
        SpeedButton16->SetEnabled(true);
        SpeedButton15->SetCaption(Avancar);
        SpeedButton15->SetEnabled(false);
        break;
    case tdClassificacao:
        MostraPagina(9);
        SpeedButton33->SetEnabled(true);
        SpeedButton37->SetEnabled(true);
        SpeedButton34->SetEnabled(false);   // opens after an instruction or a payable title
        break;
    case tdRetornoBonificacao: {
        // Closed first so that the query runs again with the current order, even if the user went
        // back and came through here a second time.
        Q_Verifica_Categoria->Close();
        Q_Verifica_Categoria->ParamByName(QStringLiteral("SEQUENCIAL_PEDIDO"))->SetAsFloat(contexto_.PedidoDevolvido);
        Q_Verifica_Categoria->Open();
        // Category operation "B" means there is nothing left to do, and the assistant finishes at
        // once. Otherwise page 1 opens with the Avancar caption, which makes SpeedButton3Click
        // continue to page 7.
        if (Q_Verifica_Categoria->FieldByName(QStringLiteral("operacao_categoria"))->AsString() == QLatin1String("B")) {
            Finaliza();
            return;
        }
        MostraPagina(1);
        SpeedButton3->SetCaption(Avancar);
        SpeedButton3->SetEnabled(false);
        break;
    }
    case tdDevolucaoTituloPagar:
        // The same button serves twice: while it still reads Avancar a click starts the payable
        // title for page 0, and once it reads Concluir a click finishes.
        if (SpeedButton2->Caption() == Concluir)
            Finaliza();
        else
            TituloPagar(0);
        break;
    case tdDevolucaoAbatimentoOutraVenda:
        MostraPagina(5);
        SpeedButton11->SetEnabled(true);
        SpeedButton8->SetEnabled(false);
        break;
    default:
        break;
    }
}

void TF_DevolucaoMercadoriaAssistente::SpeedButton3Click(core::TObject* Sender)
{
    if (SpeedButton3->Caption() == Concluir) {
        Finaliza();
        return;
    }
    MostraPagina(7);
    SpeedButton18->SetEnabled(false);
}

void TF_DevolucaoMercadoriaAssistente::VoltarInstrucaoClick(core::TObject* Sender)
{
    // Back returns to the page that led to the instruction: page 11 for a re-invoicing, where the
    // user chose between instruction and title, and page 0 for the other kinds.
    switch (contexto_.Tipo) {
    case tdRefaturamento:
        MostraPagina(11);
        break;
    case tdDevolucao: case tdBonificacao: case tdRetornoBonificacao: case tdClassificacao:
    case tdDevolucaoTituloPagar: case tdDevolucaoAbatimentoOutraVenda:
        MostraPagina(0);
        break;
    default:
        break;
    }
}

void TF_DevolucaoMercadoriaAssistente::SpeedButton9Click(core::TObject* Sender)
{
    // Page 2 belongs to full returns only, so with any other scope the click does nothing.
    if (contexto_.Abrangencia != adIntegral)
        return;
    if (contexto_.Tipo == tdRefaturamento)
        MostraPagina(4);
    else if (contexto_.Tipo == tdDevolucao)
        MostraPagina(0);
}

void TF_DevolucaoMercadoriaAssistente::SpeedButton15Click(core::TObject* Sender)
{
    MostraPagina(8);
    // The manual export is offered only under this invoicing method. Visibility is decided when
    // moving forward from page 4; coming back from page 11 keeps the earlier result.
    b_ExpManual->SetVisible(U_NORIX::LeConfiguracao(QStringLiteral("CALCULO_FATURAMENTO")).toString()
                            == QLatin1String("METODO_E"));
}

void TF_DevolucaoMercadoriaAssistente::SpeedButton16Click(core::TObject* Sender)
{
    if (contexto_.Tipo == tdRefaturamento)
        MostraPagina(0);
}

void TF_DevolucaoMercadoriaAssistente::SpeedButton8Click(core::TObject* Sender)
{
    if (SpeedButton8->Caption() == Concluir) {
        Finaliza();
        return;
    }
    MostraPagina(4);
    SpeedButton16->SetEnabled(true);
    SpeedButton15->SetEnabled(false);
}

void TF_DevolucaoMercadoriaAssistente::SpeedButton23Click(core::TObject* Sender)
{
    // After the box export, a re-invoicing chooses its compensation on page 11, a full plain
    // return goes to page 2, and a return with a payable title ends on page 1. A plain return of
    // any other scope stays on page 8.
    if (contexto_.Tipo == tdRefaturamento) {
        MostraPagina(11);
        SpeedButton43->SetEnabled(true);
        SpeedButton42->SetEnabled(true);
        Cancelar[11]->SetEnabled(true);
    } else if (contexto_.Tipo == tdDevolucao && contexto_.Abrangencia == adIntegral) {
        MostraPagina(2);
        SpeedButton9->SetEnabled(true);
        SpeedButton7->SetEnabled(false);
    } else if (contexto_.Tipo == tdDevolucaoTituloPagar) {
        MostraPagina(1);
        SpeedButton5->SetEnabled(true);
        SpeedButton3->SetCaption(Concluir);
        SpeedButton3->SetEnabled(false);
    }
}

void TF_DevolucaoMercadoriaAssistente::SpeedButton42Click(core::TObject* Sender)
{
    // The caption selects one of three actions: Concluir finishes, "&Avançar" reopens the title
    // step, and the initial "&Avançar >" falls through to the radio group. The two forward
    // captions differ only in the trailing " >", so the exact text matters.
    if (SpeedButton42->Caption() == Concluir) {
        // Clears the mark that FormShow set, before the form closes.
        contexto_.AssistenteAtivo = 0;
        Finaliza();
        return;
    }
    if (SpeedButton42->Caption() == QStringLiteral("&Avançar")) {   // a payable title not saved yet
        TituloPagar(11);
        return;
    }
    if (contexto_.Tipo != tdRefaturamento)
        return;
    // Index 0 is the instruction, handled on page 1 with a finishing button. The other choice
    // opens the payable title and passes 11 as the calling page.
    if (cxRadioGroup1->ItemIndex() == 0) {
        MostraPagina(1);
        SpeedButton5->SetEnabled(true);
        SpeedButton3->SetCaption(Concluir);
        SpeedButton3->SetEnabled(false);
    } else {
        TituloPagar(11);
    }
}

void TF_DevolucaoMercadoriaAssistente::CancelarClick(core::TObject* Sender)
{
    // Any answer other than Yes leaves the assistant on the current page with nothing changed.
    if (ui::MessageDlg(QStringLiteral("Todo processo já realizado será desfeito! Deseja Continuar o Cancelamento? "),
                       ui::mtWarning, ui::mbYesNo)
        != ui::mrYes)
        return;
    SpeedButton13Click(Sender);
}

void TF_DevolucaoMercadoriaAssistente::SpeedButton13Click(core::TObject* Sender)
{
    // Each returned product is taken out of the return, as the goods-return window's remove action does.
    core::Owned<db::TQuery> itens(CriaQuery(nullptr, QStringLiteral("Q_WorkItemPedido"), QStringLiteral(
        "SELECT SEQUENCIAL_PRODUTO FROM NORIX_VEN.TEMP_ITEM_PEDIDO")));
    itens->Open();
    // The product keys are copied and the query closed before anything is removed, because the
    // removal below deletes from the very table being read.
    QList<double> produtos;
    for (; !itens->Eof(); itens->Next())
        produtos << itens->FieldByName(QStringLiteral("SEQUENCIAL_PRODUTO"))->AsFloat();
    itens->Close();
    for (double produto : produtos) {
        // The caller's callback is preferred, so that its own removal logic runs. Without one, the
        // rows are deleted directly by product; if a product was listed twice, the first delete
        // takes both rows and the second finds none.
        if (contexto_.RemoveItem) {
            contexto_.RemoveItem(produto);
        } else {
            core::Owned<db::TQuery> remove(CriaQuery(nullptr, QStringLiteral("Q_RemoveItem"), QStringLiteral(
                "DELETE FROM NORIX_VEN.TEMP_ITEM_PEDIDO WHERE SEQUENCIAL_PRODUTO = :SEQUENCIAL_PRODUTO")));
            remove->ParamByName(QStringLiteral("SEQUENCIAL_PRODUTO"))->SetAsFloat(produto);
            remove->ExecSQL();
        }
    }
    // Tells the caller that the work is not to be kept.
    contexto_.Finalizado = false;
    Close();
}

// Blocks until the form closes. Finaliza leaves the result true and cancelling leaves it false; a
// close through neither returns whatever value Finalizado had on entry, so the caller should start
// with it false.
bool ExecutaAssistenteDevolucao(TContextoDevolucaoMercadoria& contexto, core::TComponent* owner)
{
    core::Owned<TF_DevolucaoMercadoriaAssistente> assistente(
        core::Create<TF_DevolucaoMercadoriaAssistente>(owner, contexto));
    F_DevolucaoMercadoriaAssistente = assistente.get();
    // The global pointer is cleared on both ways out. Without the catch, an exception from the
    // modal loop would leave it pointing at a form that Owned destroys during unwinding.
    try {
        assistente->ShowModal();
    } catch (...) {
        F_DevolucaoMercadoriaAssistente = nullptr;
        throw;
    }
    F_DevolucaoMercadoriaAssistente = nullptr;
    return contexto.Finalizado;
}
