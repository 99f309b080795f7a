/*
 * Lists contingency notes in a grid, lets the user tick some of them and hands the ticked ones to
 * the manager window for processing. A run writes the ticked keys to key list 1, which the
 * manager's selection query reads, and to key list 2, which the grid's own query reads back. After
 * the manager has resolved its selection, its progress text is copied here and the grid query is
 * reopened. Every reopening passes through AfterOpen, which refreshes the counters, so the sent
 * count has to be set before that point.
 */
#include "edoc/dialogs/U_eDocContingenciaEPEC.h"

#include "edoc/U_eDoc.h"
#include "framework/C_Global_Form.h"
#include "framework/Componentes.h"
#include "globals/U_NORIX.h"
#include "platform/data/TDatabase.h"

using U_NORIX::InsereClausulaIn;
using U_NORIX::LimpaClausulaIn;

// The manager pointer is kept as it is and dereferenced in each run, so it must be valid and
// outlive this window. The constructor only builds controls and sets the query text; the query is
// first opened by FormShow or by a button.
TF_eDocContingenciaEPEC::TF_eDocContingenciaEPEC(core::TComponent* owner, TF_eDoc* gerenciador)
    : TF_Single_Form5(owner), gerenciador_(gerenciador)
{
    SetName(QStringLiteral("F_eDocContingenciaEPEC"));
    SetCaption(QStringLiteral("Documentos em Contingência EPEC não Autorizados"));
    Font()->SetColor(ui::clWindowText);
    SetPosition(ui::poScreenCenter);
    SetClientWidth(900);
    SetClientHeight(560);
    B_Grava = CriaBotao(this, ToolBar1, QStringLiteral("B_Grava"), QStringLiteral("&Transmitir"),
                        QStringLiteral("Transmitir NFe"), 75, 26);
    b_Resolver = CriaBotao(this, ToolBar1, QStringLiteral("b_Resolver"), QStringLiteral("&Resolver"), QString(), 75, 26);
    b_localiza = CriaBotao(this, ToolBar1, QStringLiteral("b_localiza"), QStringLiteral("&Localiza"), QString(), 75, 26);
    // Sair stays last on the bar.
    B_Sair->SetParent(nullptr);
    B_Sair->SetParent(ToolBar1);
    // Transmitir and Resolver follow the same path. The flag only decides whether each ticked note
    // is rebuilt in the database before it is handed over.
    B_Grava->OnClick = [this](core::TObject*) { ProcessaSelecionadas(false); };
    b_Resolver->OnClick = [this](core::TObject*) { ProcessaSelecionadas(true); };
    // Reopening reads the situations again and puts each tick back to the default computed by the
    // query, so ticks set by hand are lost.
    b_localiza->OnClick = [this](core::TObject*) {
        Q_Nota->Close();
        Q_Nota->Open();
    };

    auto* progresso = CriaComponente<ui::TGroupBox>(this, this, QStringLiteral("GroupBoxProgresso"));
    progresso->SetCaption(QStringLiteral("Progresso"));
    progresso->SetAlign(ui::alBottom);
    progresso->SetHeight(150);
    RichProgresso = CriaComponente<ui::TRichEdit>(this, progresso, QStringLiteral("RichProgresso"));
    RichProgresso->SetAlign(ui::alClient);
    RichProgresso->SetReadOnly(true);

    ui::TPanel* contagem = CriaPainel(this, this, QStringLiteral("pnlContadores"), ui::alBottom, 28);
    CriaLabel(this, contagem, QStringLiteral("LblTransm"), QStringLiteral("Documentos Enviados:"), 8, 6);
    lblTransmQTD = CriaLabel(this, contagem, QStringLiteral("lblTransmQTD"), QStringLiteral("0 / 0"), 140, 6);
    CriaLabel(this, contagem, QStringLiteral("LblAutorizados"), QStringLiteral("Autorizados:"), 240, 6);
    lblAutorizadosQTD = CriaLabel(this, contagem, QStringLiteral("lblAutorizadosQTD"), QStringLiteral("0"), 320, 6);
    CriaLabel(this, contagem, QStringLiteral("LblErros"), QStringLiteral("Com Erro:"), 400, 6);
    lblErrosQTD = CriaLabel(this, contagem, QStringLiteral("lblErrosQTD"), QStringLiteral("0"), 470, 6);

    ui::TPanel* selecao = CriaPainel(this, this, QStringLiteral("pnlSelecao"), ui::alBottom, 32);
    const auto botao = [&](const QString& nome, const QString& titulo, int left, int largura) {
        auto* b = CriaComponente<ui::TButton>(this, selecao, nome);
        b->SetCaption(titulo);
        b->SetBounds(left, 3, largura, 25);
        return b;
    };
    b_SelecionarTodos = botao(QStringLiteral("b_SelecionarTodos"), QStringLiteral("Selecionar Todos"), 4, 110);
    b_DesmarcarTodos = botao(QStringLiteral("b_DesmarcarTodos"), QStringLiteral("Desmarcar Todos"), 118, 110);
    b_InverterSelecao = botao(QStringLiteral("b_InverterSelecao"), QStringLiteral("Inverter Seleção"), 232, 110);
    btnExportaRomaneioExcel = botao(QStringLiteral("btnExportaRomaneioExcel"), QStringLiteral("Exportar para Excel"), 346, 130);
    b_SelecionarTodos->OnClick = [this](core::TObject*) { MarcaSelecao(1); };
    b_DesmarcarTodos->OnClick = [this](core::TObject*) { MarcaSelecao(0); };
    b_InverterSelecao->OnClick = [this](core::TObject*) { MarcaSelecao(2); };
    // The export needs an open query with at least one row; otherwise the click does nothing.
    btnExportaRomaneioExcel->OnClick = [this](core::TObject*) {
        if (Q_Nota->Active() && !Q_Nota->IsEmpty())
            U_NORIX::ExportaGridExcel(cxGridNFe);
    };

    // Two kinds of notes are listed: emission form 4 in situation P or R, and the notes in key
    // list 2 whatever their situation. SEL starts at 1 for P, D and R and at 0 for the rest. The
    // outer joins keep notes without a model, shown as 55, or without a registered recipient. The
    // OVER () sums repeat the totals of the whole result on each row: for notes in P, R and A,
    // every row carries QTD_ERROS 2, QTD_AUTORIZADOS 1 and QTD_TOTAL 3.
    Q_Nota = CriaQuery(this, QStringLiteral("Q_Nota"), QStringLiteral(R"(/*PRG# 2101*/
SELECT X.*, SUM(CASE WHEN X.SITUACAO IN ('R', 'P') THEN 1 ELSE 0 END) OVER () QTD_ERROS,
       SUM(CASE WHEN X.SITUACAO = 'A' THEN 1 ELSE 0 END) OVER () QTD_AUTORIZADOS, COUNT(*) OVER () QTD_TOTAL
  FROM (SELECT DECODE(N.SITUACAO, 'P', 1, 'D', 1, 'R', 1, 0) SEL, NVL(M.CODIGO, '55') MODELO, N.ESPECIE, N.SERIE,
               N.NUMERO_DOCUMENTO, SUBSTR(NORIX_NFE.DESCRICAO_SITUACAO(N.SITUACAO), 1, 100) SITUACAO_NOTA,
               SUBSTR(NORIX_NFE.DESCRICAO_FORMA_EMISSAO(N.FORMA_EMISSAO), 1, 100) MODO, N.CATEGORIA,
               E.ID_ENTIDADE ID_ENTIDADE_DEST, E.CODIGO_ENTIDADE CODIGO_ENTIDADE_DEST, E.NOME RAZAO, N.NOME_DESTINATARIO NOME_DEST,
               N.DATA_EMISSAO, N.DATA_EMISSAO DATA_SAIDA_ENTRADA, N.VALOR_TOTAL,
               N.USUARIO_CRIACAO || ' ' || TO_CHAR(N.DATA_CRIACAO, 'dd/mm/yyyy HH24:MI:SS') CRIACAO, N.ID_NOTA_FISCAL,
               N.CHAVE_ACESSO, N.SITUACAO, N.CODIGO_EMPRESA, N.TIPO_DOCUMENTO, N.FORMA_EMISSAO
          FROM NORIX_NFE.NOTA_FISCAL N, NORIX_FIS.MODELO_DOCUMENTO_EFD M, NORIX_VEN.ENTIDADE E
         WHERE M.ID_MODELO_DOCUMENTO_EFD(+) = N.ID_MODELO_DOCUMENTO_EFD
           AND E.ID_ENTIDADE(+) = N.ID_DESTINATARIO
           AND ((N.FORMA_EMISSAO = 4 AND N.SITUACAO IN ('P', 'R'))
                OR N.ID_NOTA_FISCAL IN (SELECT NUMERO FROM NORIX.CLAUSULA_IN WHERE CHAVE = 2))) X
 ORDER BY X.NUMERO_DOCUMENTO)"));
    // The ticks live in the window only.
    Q_Nota->CachedUpdates = true;
    // Together with CachedUpdates this lets MarcaSelecao edit and post SEL, a computed column with
    // no table column behind it, without sending an update to the database.
    Q_Nota->UpdatesStayInMemory = true;
    // Hooked to the query rather than to the buttons, so that each way of opening it, including
    // the lazy opens in MarcaSelecao and ProcessaSelecionadas, formats the value and refreshes the
    // counters.
    Q_Nota->AfterOpen = [this](db::TDataSet& ds) {
        if (db::TField* f = ds.FindField(QStringLiteral("VALOR_TOTAL")))
            f->DisplayFormat = QStringLiteral("#,0.00");
        contadores();
    };
    DS_Nota = CriaFonte(this, QStringLiteral("DS_Nota"), Q_Nota);
    cxGridNFe = CriaComponente<ui::TcxGrid>(this, this, QStringLiteral("cxGridNFe"));
    cxGridNFe->SetAlign(ui::alClient);
    cxGridNFeDBTableView1 = new ui::TcxGridDBTableView(this);
    cxGridNFeDBTableView1->SetName(QStringLiteral("cxGridNFeDBTableView1"));
    cxGridNFe->AddLevel()->SetGridView(cxGridNFeDBTableView1);
    cxGridNFeDBTableView1->DataController()->SetDataSource(DS_Nota);
    // Field names are plain ASCII and go through QLatin1String. The titles hold accented letters,
    // so they must be decoded as UTF-8 or they would show garbled.
    for (const auto& [campo, titulo, largura] :
         {std::tuple{"SEL", "", 24}, {"MODELO", "Mod.", 35}, {"ESPECIE", "Esp.", 40}, {"SERIE", "Serie ", 40},
          {"NUMERO_DOCUMENTO", "Documento", 75}, {"ID_NOTA_FISCAL", "Chave", 60}, {"MODO", "Modo ", 110},
          {"SITUACAO_NOTA", "Situação", 110}, {"CODIGO_ENTIDADE_DEST", "Destinatário", 70},
          {"RAZAO", "Razão Social", 180}, {"DATA_EMISSAO", "Emissão", 75}, {"DATA_SAIDA_ENTRADA", "Saída/Entrada", 80},
          {"VALOR_TOTAL", "Valor Total", 85}, {"CATEGORIA", "Categoria ", 65}, {"CRIACAO", "Usuário Criação", 150},
          {"CHAVE_ACESSO", "Chave de Acesso", 290}}) {
        ui::TcxGridColumn* c = CriaColunaVisao(cxGridNFeDBTableView1, QStringLiteral("cxGridNFeDBTableView1") + QLatin1String(campo),
                                               QLatin1String(campo), QString::fromUtf8(titulo), largura);
        // SEL is the one column the user may change, since it is the tick that
        // ProcessaSelecionadas reads. The other columns are display only.
        if (qstrcmp(campo, "SEL") == 0)
            c->SetCheckBoxProperties();
        else
            c->Editing = false;
    }
    // Key list 2 is emptied once per window and not at each run, so notes handled here stay in the
    // grid after they leave situations P and R. Keys left by an earlier window would otherwise
    // bring foreign notes into the list.
    LimpaClausulaIn(2);
}

// Closing before opening forces a fresh read at each showing, even if the query was left open the
// last time.
void TF_eDocContingenciaEPEC::FormShow(core::TObject* Sender)
{
    TF_Single_Form5::FormShow(Sender);
    Q_Nota->Close();
    Q_Nota->Open();
}

// The totals are repeated on every row, so the current row is enough and no loop is needed. An
// empty result has no row to read, hence the explicit zero. The first label pairs the notes handed
// over in the last run with the rows now listed: 3 sent with 10 listed reads "3 / 10".
void TF_eDocContingenciaEPEC::contadores()
{
    const auto valor = [this](const char* c) {
        return Q_Nota->IsEmpty() ? 0 : Q_Nota->FieldByName(QLatin1String(c))->AsInteger();
    };
    lblTransmQTD->SetCaption(QStringLiteral("%1 / %2").arg(qtdEnvio).arg(valor("QTD_TOTAL")));
    lblAutorizadosQTD->SetCaption(QString::number(valor("QTD_AUTORIZADOS")));
    lblErrosQTD->SetCaption(QString::number(valor("QTD_ERROS")));
}

// Mode 1 ticks, 0 unticks and 2 inverts. The method works on the rows of the grid view, not on the
// whole query, so a record without a data row in the view keeps its tick.
void TF_eDocContingenciaEPEC::MarcaSelecao(int modo)
{
    if (!Q_Nota->Active())
        Q_Nota->Open();
    Q_Nota->First();
    ui::TcxGridViewData* linhas = cxGridNFeDBTableView1->ViewData();
    // The record indexes are gathered before the first edit, so that moving the cursor and posting
    // cannot disturb the walk over the view rows. Rows that are not data, such as group headings,
    // carry no record and are skipped.
    std::vector<int> registros;
    for (int i = 0; i < linhas->RowCount(); ++i)
        if (linhas->Rows(i).IsData)
            registros.push_back(linhas->Rows(i).RecordIndex);
    for (int r : registros) {
        // View record indexes count from 0 and record numbers from 1: index 0 is record 1.
        Q_Nota->SetRecNo(r + 1);
        db::TField* sel = Q_Nota->FieldByName(QStringLiteral("SEL"));
        // For mode 2 anything other than 1 counts as unticked and becomes 1; for the other modes
        // the mode itself is the new value.
        const int novo = modo == 2 ? (sel->AsInteger() == 1 ? 0 : 1) : modo;
        Q_Nota->Edit();
        sel->SetValue(novo);
        Q_Nota->Post();
    }
}

// The grid is locked along with the two run buttons, so ticks cannot be changed in it while
// ProcessaSelecionadas walks the records.
void TF_eDocContingenciaEPEC::HabilitaBotoes(bool habilitar)
{
    B_Grava->SetEnabled(habilitar);
    b_Resolver->SetEnabled(habilitar);
    cxGridNFe->SetEnabled(habilitar);
}

// The attributes must be set before the line is added, because they apply to text inserted from
// then on. Any colour except black is also written in bold.
void TF_eDocContingenciaEPEC::AdicionaProgresso(const QString& texto, ui::TColor cor)
{
    RichProgresso->SelAttributes()->Color = cor;
    RichProgresso->SelAttributes()->Style = cor != ui::clBlack ? ui::fsBold : 0;
    RichProgresso->Lines()->Add(texto);
}

void TF_eDocContingenciaEPEC::CopiaProgressoGerenciador()
{
    // Each of the manager's lines keeps its colour: red failures must stay red here.
    RichProgresso->CopyFrom(*gerenciador_->RichProgresso);
}

// Runs the ticked notes in a fixed order: fill the key lists, reopen the manager's selection,
// resolve it, then show the outcome. With nothing ticked the same steps still run, with list 1
// just emptied.
void TF_eDocContingenciaEPEC::ProcessaSelecionadas(bool regerar)
{
    HabilitaBotoes(false);
    vEnviandoSefaz = true;
    // The destructor does the unlocking, so the buttons and the grid come back on every way out,
    // including an exception from the rebuild or from the manager.
    struct Fim {
        TF_eDocContingenciaEPEC* f;
        ~Fim()
        {
            f->HabilitaBotoes(true);
            f->vEnviandoSefaz = false;
            if (f->RichProgresso->CanFocus())
                f->RichProgresso->SetFocus();
        }
    } fim{this};
    if (!Q_Nota->Active())
        Q_Nota->Open();
    // List 1 must start empty, or notes from an earlier selection would be processed again. List 2
    // is left alone on purpose: it gathers the notes of successive runs for the grid.
    LimpaClausulaIn(1);
    LimpaClausulaIn(10);
    int marcadas = 0;
    for (Q_Nota->First(); !Q_Nota->Eof(); Q_Nota->Next()) {
        if (Q_Nota->FieldByName(QStringLiteral("SEL"))->AsInteger() != 1)
            continue;
        const double id = Q_Nota->FieldByName(QStringLiteral("ID_NOTA_FISCAL"))->AsFloat();
        // The rebuild comes before the manager sees the note, so that it works on the new data. An
        // exception here ends the whole run before anything is resolved, while notes already
        // rebuilt stay committed.
        if (regerar)
            RegerarNFe(id);
        InsereClausulaIn(1, int(id));
        InsereClausulaIn(2, int(id));
        ++marcadas;
    }
    qtdEnvio = 0;
    RichProgresso->Clear();
    AdicionaProgresso(QStringLiteral("Aguarde o processamento em vermelho"), ui::clRed);
    // Only the ticked notes are resolved: the manager walks its selection (key list 1).
    db::TQuery* selecionadas = gerenciador_->Q_NFeSelecionada;
    // The selection has to be executed again to pick up the keys just written to list 1; if it
    // were already open it would still hold the old rows.
    selecionadas->Close();
    selecionadas->Open();
    selecionadas->First();
    gerenciador_->resolverNFeFacade(selecionadas);
    // Set after the manager returns and before Q_Nota is reopened, because AfterOpen shows it. If
    // the manager throws, the count stays at 0.
    qtdEnvio = marcadas;
    CopiaProgressoGerenciador();
    AdicionaProgresso(QStringLiteral("Processo Concluído"), ui::clBlack);
    // The reopened grid shows the new situations. A note now in A stays listed through key list 2
    // but comes back unticked, while one still in P or R is ticked again, ready for another try.
    Q_Nota->Close();
    Q_Nota->Open();
}

// Rebuilds the stored NF-e of one note, header first and then each item, in a single database
// block. ORIGEM decides which branches of the union give items: FEA reads only item_especie_nota,
// FEM only item_descricao_nota and FE both. An origin found in no branch rebuilds the header
// alone. The block commits by itself, so each note is final before the next one starts, and it
// switches replication mode off on the normal path as well as on failure. An unknown key rebuilds
// nothing and raises no error.
void TF_eDocContingenciaEPEC::RegerarNFe(double id_nota_fiscal)
{
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_RegerarNFe"), QStringLiteral(R"(begin
  norix.pkg_rpl.enable_replication_mode;
  for n in (select sequencial_nota, origem from norix_nfe.nota_fiscal where id_nota_fiscal = :p_id_nota_fiscal) loop
    norix_nfe.pkg_nota_fiscal.gerar_nfe(n.sequencial_nota, n.origem, 1);
    for i in (select i.sequencial_item_saida_produto id from norix_ven.item_saida_produto i
               where i.sequencial_nota_saida = n.sequencial_nota and n.origem = 'F'
              union all
              select i.sequencial_item_nota_servico from norix_mat.item_nota_servico i
               where i.sequencial_nota_saida = n.sequencial_nota and n.origem = 'A'
              union all
              select i.sequencial_item_entrada from norix_mat.item_entrada i
               where i.sequencial_nota_entrada = n.sequencial_nota and n.origem = 'ES'
              union all
              select i.id_item_especie_nota from norix_pec.item_especie_nota i
               where i.sequencial_nota_entrada = n.sequencial_nota and n.origem in ('FEA', 'FE')
              union all
              select i.id_item_descricao_nota from norix_pec.item_descricao_nota i
               where i.sequencial_nota_entrada = n.sequencial_nota and n.origem in ('FEM', 'FE')
              union all
              select i.id_devolucao_cliente_item from norix_ven.devolucao_cliente_item i, norix_ven.devolucao_cliente d
               where d.id_devolucao_cliente = i.id_devolucao_cliente and d.sequencial_nota_entrada = n.sequencial_nota
                 and n.origem = 'DS'
              union all
              select i.id_item_nota_devolucao from norix_pec.item_nota_devolucao i, norix_mat.entrada_nota_devolucao e
               where e.id_entrada_nota_devolucao = i.id_entrada_nota_devolucao and e.id_nota_devolucao = n.sequencial_nota
                 and n.origem = 'DE') loop
      norix_nfe.pkg_item_nota.gerar_item_nfe(i.id, n.origem, 1);
    end loop;
  end loop;
  commit;
  norix.pkg_rpl.disable_replication_mode;
exception
  when others then
    norix.pkg_rpl.disable_replication_mode;
    raise;
end;)")));
    q->ParamByName(QStringLiteral("p_id_nota_fiscal"))->SetValue(id_nota_fiscal);
    try {
        q->ExecSQL();
    } catch (const std::exception& e) {
        // Rethrown as core::Exception with the same text, so callers meet a single exception type
        // whatever the database layer threw.
        throw core::Exception(QString::fromUtf8(e.what()));
    }
}
