// The freight letters of the ticked CT-e, with the register of every emission and the reprint that
// only a user with the second-copy right makes valid; the entry notes that book the letters; the
// fuelling orders of the CT-e's trips.
#include "edoc/U_eDoc.h"

#include "edoc/cte/CartaFrete.h"
#include "framework/Componentes.h"
#include "framework/U_Preview.h"
#include "globals/U_NORIX.h"
#include "core/Exceptions.h"
#include "platform/data/Transaction.h"
#include "platform/report/ReportBuilder.h"
#include "platform/ui/Dialogs.h"

using U_NORIX::InsereClausulaIn;
using U_NORIX::LimpaClausulaIn;

namespace {

// The letters of the CT-e of key list 1 that are also in key list `chave` (6: never printed,
// 5: printed before), of carriers other than the own fleet.
const char* const kCartaFrete = R"(/*PRG# 2101*/
SELECT F.SEQUENCIAL_CARTA_FRETE, F.ID_CTE, C.SERIE, C.NUMERO_DOCUMENTO, C.NUMERO_DOCUMENTO || ' / ' || C.SERIE CTE_NUMERO,
       C.CHAVE_ACESSO, F.NUMERO_CARTA_FRETE, TO_CHAR(F.DATA_EMISSAO, 'DD/MM/YYYY') DATA_EMISSAO,
       NVL(C.ID_CTE_VIAGEM, VP.ID_CTE_VIAGEM) ID_CTE_VIAGEM, C.REGISTRO_CIOT,
       F.VALOR_TOTAL_SUBCONTRATACAO, F.VALOR_COMBINADO, F.VALOR_SEGURO, F.VALOR_PEDAGIO, F.VALOR_INSS, F.VALOR_SEST_SENAT,
       F.VALOR_IRRF, F.VALOR_ADIANTAMENTO, F.VALOR_OUTROS,
       NVL(F.VALOR_TOTAL_SUBCONTRATACAO, 0) - NVL(F.VALOR_SEGURO, 0) - NVL(F.VALOR_PEDAGIO, 0) - NVL(F.VALOR_INSS, 0)
         - NVL(F.VALOR_SEST_SENAT, 0) - NVL(F.VALOR_ADIANTAMENTO, 0) - NVL(F.VALOR_IRRF, 0) - NVL(F.VALOR_OUTROS, 0) SALDO_RECEBER,
       FU.NOME FUNCIONARIO, F.OBSERVACAO,
       C.EMITENTE_RAZAO_SOCIAL, C.EMITENTE_CNPJ, C.EMITENTE_INSCRICAO_ESTADUAL,
       C.EMITENTE_LOGRADOURO || ', ' || C.EMITENTE_NUMERO || ' - ' || C.EMITENTE_BAIRRO || ' - ' || C.EMITENTE_CIDADE || '/'
         || C.EMITENTE_UF EMITENTE_ENDERECO, C.EMITENTE_CEP,
       DECODE(C.TOMADOR_PAPEL, 0, C.REMETENTE_RAZAO_SOCIAL, 1, C.EXPEDIDOR_RAZAO_SOCIAL, 2, C.RECEBEDOR_RAZAO_SOCIAL,
              3, C.DESTINATARIO_RAZAO_SOCIAL, C.TOMADOR_RAZAO_SOCIAL) TOMADOR_NOME,
       DECODE(C.TOMADOR_PAPEL, 0, C.REMETENTE_CNPJ, 1, C.EXPEDIDOR_CNPJ, 2, C.RECEBEDOR_CNPJ, 3, C.DESTINATARIO_CNPJ,
              C.TOMADOR_CNPJ) TOMADOR_CNPJ,
       DECODE(C.TOMADOR_PAPEL, 0, C.REMETENTE_LOGRADOURO || ', ' || C.REMETENTE_NUMERO,
              1, C.EXPEDIDOR_ENDERECO || ', ' || C.EXPEDIDOR_NUMERO, 2, C.RECEBEDOR_ENDERECO || ', ' || C.RECEBEDOR_NUMERO,
              3, C.DESTINATARIO_LOGRADOURO || ', ' || C.DESTINATARIO_NUMERO, C.TOMADOR_LOGRADOURO || ', ' || C.TOMADOR_NUMERO) TOMADOR_ENDERECO,
       DECODE(C.TOMADOR_PAPEL, 0, C.REMETENTE_CIDADE, 1, C.EXPEDIDOR_CIDADE, 2, C.RECEBEDOR_CIDADE, 3, C.DESTINATARIO_CIDADE,
              C.TOMADOR_CIDADE) TOMADOR_CIDADE,
       DECODE(C.TOMADOR_PAPEL, 0, C.REMETENTE_UF, 1, C.EXPEDIDOR_UF, 2, C.RECEBEDOR_UF, 3, C.DESTINATARIO_UF, C.TOMADOR_UF) TOMADOR_UF,
       DECODE(C.TOMADOR_PAPEL, 0, C.REMETENTE_CEP, 1, C.EXPEDIDOR_CEP, 2, C.RECEBEDOR_CEP, 3, C.DESTINATARIO_CEP, C.TOMADOR_CEP) TOMADOR_CEP,
       M.NOME MOTORISTA_NOME, M.CPF MOTORISTA_CPF, M.RG MOTORISTA_RG, M.FONE MOTORISTA_FONE, M.CIDADE MOTORISTA_CIDADE,
       M.UF MOTORISTA_UF, M.CNH MOTORISTA_CNH, TO_CHAR(M.VENCIMENTO_CNH, 'DD/MM/YYYY') MOTORISTA_VENCIMENTO_CNH, M.PIS MOTORISTA_PIS,
       S.ID_ENTIDADE SUBCONTRATADO_ID, S.NOME SUBCONTRATADO_NOME, S.ENDERECO || NVL2(S.NUMERO, ', ' || S.NUMERO, NULL) SUBCONTRATADO_ENDERECO,
       CI.NOME SUBCONTRATADO_CIDADE, NVL(S.UF, CI.UF) SUBCONTRATADO_UF, S.CPF_CNPJ SUBCONTRATADO_CPF_CNPJ,
       S.RG_INSCRICAO SUBCONTRATADO_INSCRICAO,
       C.EXPEDIDOR_RAZAO_SOCIAL EXPEDIDOR, C.DESTINATARIO_RAZAO_SOCIAL DESTINATARIO, C.PRODUTO_PREDOMINANTE, C.VALOR_TOTAL_CARGA,
       (SELECT TO_CHAR(CA.QUANTIDADE) || ' ' || CA.TIPO_MEDIDA FROM NORIX_FIS.CTE_CARGA CA
         WHERE CA.ID_CTE_CARGA = (SELECT MIN(X.ID_CTE_CARGA) FROM NORIX_FIS.CTE_CARGA X WHERE X.ID_CTE = C.ID_CTE)) QUANTIDADE_CARGA,
       (SELECT LISTAGG(NVL(TO_CHAR(D.NUMERO_DOCUMENTO), TO_CHAR(TO_NUMBER(SUBSTR(D.CHAVE_ACESSO_NFE, 26, 9)))), ', ')
               WITHIN GROUP (ORDER BY D.ID_CTE_DOCUMENTO)
          FROM NORIX_FIS.CTE_DOCUMENTO D WHERE D.ID_CTE = C.ID_CTE) NOTAS_FISCAIS,
       C.CIDADE_INI_XMUN || ' - ' || C.CIDADE_INI_UF LOCAL_COLETA, C.CIDADE_FIM_XMUN || ' - ' || C.CIDADE_FIM_UF LOCAL_ENTREGA,
       NVL(C.VALOR_PRESTACAO_SERVICO_TOTAL, 0) VALOR_SERVICO, F.QUANTIDADE_ENTREGUE, F.PERCENTUAL_TOLERANCIA, F.TIPO_TOLERANCIA,
       GREATEST((SELECT NVL(SUM(X.QUANTIDADE), 0) FROM NORIX_FIS.CTE_CARGA X WHERE X.ID_CTE = C.ID_CTE AND X.UNIDADE = '01')
                - NVL(F.QUANTIDADE_ENTREGUE, 0), 0) FALTA_KG,
       %VEICULOS%,
       (SELECT NVL(MAX(P.RETIRAR_CABECALHO_CARTA_FRETE), 0) FROM NORIX_VEN.PARAMETROS P
         WHERE P.SEQUENCIAL_TRANSPORTADORA = C.EMITENTE_ID_ENTIDADE) RETIRAR_CABECALHO
  FROM NORIX_FIS.CTE_CARTA_FRETE F
  JOIN NORIX_FIS.CTE C ON C.ID_CTE = F.ID_CTE
  LEFT JOIN NORIX_FIS.CTE_VIAGEM_PEDIDO VP ON VP.ID_CTE_VIAGEM_PEDIDO = C.ID_CTE_VIAGEM_PEDIDO
  LEFT JOIN NORIX_RH.FUNCIONARIO FU ON FU.ID_FUNCIONARIO = F.ID_FUNCIONARIO
  LEFT JOIN NORIX_FIS.CTE_MOTORISTA M
         ON M.ID_CTE_MOTORISTA = (SELECT MIN(X.ID_CTE_MOTORISTA) FROM NORIX_FIS.CTE_MOTORISTA X WHERE X.ID_CTE = C.ID_CTE)
  LEFT JOIN NORIX_VEN.ENTIDADE S ON S.ID_ENTIDADE = C.SUBCONTRATADO_ID_ENTIDADE
  LEFT JOIN NORIX_FIN.CIDADE CI ON CI.CODIGO_CIDADE = S.CODIGO_CIDADE
  LEFT JOIN (SELECT X.ID_CTE, %PIVO%
               FROM (SELECT V.ID_CTE, V.PLACA, V.UF, V.CODIGO_EQUIPAMENTO, MA.DESCRICAO MARCA,
                            ROW_NUMBER() OVER (PARTITION BY V.ID_CTE ORDER BY V.ID_CTE_VEICULO) N
                       FROM NORIX_FIS.CTE_VEICULO V
                       LEFT JOIN NORIX_FRO.EQUIPAMENTO EQ ON TO_CHAR(EQ.CODIGO_EQUIPAMENTO) = V.CODIGO_EQUIPAMENTO
                       LEFT JOIN NORIX_FRO.MARCA MA ON MA.CODIGO_MARCA = EQ.CODIGO_MARCA) X
              GROUP BY X.ID_CTE) VE ON VE.ID_CTE = C.ID_CTE
 WHERE C.ID_CTE IN (SELECT NUMERO FROM NORIX.CLAUSULA_IN WHERE CHAVE = 1)
   AND C.ID_CTE IN (SELECT NUMERO FROM NORIX.CLAUSULA_IN WHERE CHAVE = %CHAVE%)
   AND NVL(F.SUBCONTRATADO_FROTA_PROPRIA, 0) = 0
 ORDER BY C.SERIE, C.NUMERO_DOCUMENTO, F.NUMERO_CARTA_FRETE)";

// Fills the three placeholders of the letter query. The key list number becomes fixed text, so a
// query built here stays tied to one list for good; the condition on key list 1 stands in the
// template itself and holds for both queries.
QString sqlCartaFrete(int chave)
{
    QStringList veiculos, pivo;
    // The pivot has four vehicle places per CT-e, in order of ID_CTE_VEICULO. A fifth vehicle gets
    // N = 5, matches no DECODE and does not show on the letter; a missing one leaves its columns
    // null.
    for (int v = 1; v <= 4; ++v) {
        for (const char* c : {"PLACA", "MARCA", "UF", "CODIGO_EQUIPAMENTO"}) {
            const QString coluna = QLatin1String(c) + QString::number(v);
            // DECODE gives null for the rows of the other vehicles, so MAX keeps the one value
            // wanted. For v = 2 and PLACA the pivot gets "MAX(DECODE(X.N, 2, X.PLACA)) PLACA2" and
            // the outer select gets "VE.PLACA2"; the two names must stay equal.
            pivo << QStringLiteral("MAX(DECODE(X.N, %1, X.%2)) %3").arg(v).arg(QLatin1String(c), coluna);
            veiculos << QStringLiteral("VE.") + coluna;
        }
    }
    return QString::fromUtf8(kCartaFrete)
        .replace(QLatin1String("%VEICULOS%"), veiculos.join(QStringLiteral(", ")))
        .replace(QLatin1String("%PIVO%"), pivo.join(QStringLiteral(", ")))
        .replace(QLatin1String("%CHAVE%"), QString::number(chave));
}

// Hung on AfterOpen because every print run closes and reopens the letter queries, and the formats
// are set again each time. A column missing from the dataset is passed over, so the select list
// can shrink without breaking this.
void formataValores(db::TDataSet& ds)
{
    // SALDO_RECEBER comes computed from the query: the subcontracting total less insurance, toll,
    // INSS, SEST/SENAT, advance, IRRF and other deductions, with nulls as zero. A total of 1000
    // with 50 of toll and 300 of advance gives 650; VALOR_COMBINADO takes no part in it.
    for (const char* c : {"VALOR_TOTAL_SUBCONTRATACAO", "VALOR_COMBINADO", "VALOR_SEGURO", "VALOR_PEDAGIO", "VALOR_INSS",
                          "VALOR_SEST_SENAT", "VALOR_IRRF", "VALOR_ADIANTAMENTO", "VALOR_OUTROS", "SALDO_RECEBER",
                          "VALOR_TOTAL_CARGA", "VALOR_SERVICO"})
        if (db::TField* f = ds.FindField(QLatin1String(c)))
            f->DisplayFormat = QStringLiteral("#,0.00");
    // Quantities show up to three decimals and drop trailing zeros. FALTA_KG is the CT-e's load in
    // unit '01' less the quantity delivered, held at zero or above: 1000 loaded and 990 delivered
    // gives 10, while 1010 delivered gives 0.
    for (const char* c : {"QUANTIDADE_ENTREGUE", "FALTA_KG"})
        if (db::TField* f = ds.FindField(QLatin1String(c)))
            f->DisplayFormat = QStringLiteral("#,0.###");
}

// The one way out for the letters and for the preview of the fuelling orders. The report must
// already have its dataset and its marks set, since nothing is prepared here.
void imprimeOuMostra(core::TComponent* dono, rpt::TReport* relatorio, bool imprime)
{
    if (imprime) {
        relatorio->PrintTo(QString());
    } else {
        // The preview form is made anew for each showing and held only for this branch, while the
        // report belongs to the caller and outlives it.
        core::Owned<TF_Preview> preview(new TF_Preview(dono));
        preview->Execute(relatorio);
    }
}

} // namespace

// Must run before any print call, because the methods below use these objects without testing them
// for null.
void TF_eDoc::criarControlesCartaFrete()
{
    cartaFrete_ = std::make_shared<edoc::CartaFrete>(this);
    // The two queries differ only in their key list: 6 holds the CT-e never printed and 5 those
    // printed before. imprimeCartasSelecionadas fills the lists with the same numbers, so a change
    // here has to be made there too.
    Q_CartaFrete = CriaQuery(this, QStringLiteral("Q_CartaFrete"), sqlCartaFrete(6));
    Q_CartaFreteImpressa = CriaQuery(this, QStringLiteral("Q_CartaFreteImpressa"), sqlCartaFrete(5));
    Q_CartaFrete->AfterOpen = formataValores;
    Q_CartaFreteImpressa->AfterOpen = formataValores;
    criarControlesAbastecimento();
}

void TF_eDoc::imprimeCartaFrete(bool p_imprimir)
{
    // Both lists are emptied before the selection is sorted into them, or CT-e of an earlier run
    // would print again. List 5 also serves the fuelling orders, so it can hold their CT-e when
    // this starts.
    LimpaClausulaIn(5);
    LimpaClausulaIn(6);
    comOperacoesDesligadas([&] { imprimeCartasSelecionadas(p_imprimir); });
}

// Sorts the ticked CT-e into the two key lists, reopens both queries on them, then handles the new
// letters first and the reprints after. One run can do both, with two prints or previews in a row.
void TF_eDoc::imprimeCartasSelecionadas(bool p_imprimir)
{
    db::TQuery* selecao = selecionarCTe();
    // Active is tested first so that IsEmpty is not asked of a closed query.
    if (!selecao->Active() || selecao->IsEmpty()) {
        ui::MessageDlg(QStringLiteral("Nenhum Documento Selecionado para ser Impresso!"), ui::mtWarning, {ui::mbOK});
        return;
    }
    for (selecao->First(); !selecao->Eof(); selecao->Next()) {
        // A CT-e in a contingency form prints before it is authorised.
        if (selecao->FieldByName(QStringLiteral("SITUACAO"))->AsString() != u"A"
            && selecao->FieldByName(QStringLiteral("FORMA_EMISSAO"))->AsInteger() == 1) {
            // Only this CT-e is left out; the loop goes on with the rest. A CT-e whose SITUACAO is
            // not "A" is refused with FORMA_EMISSAO 1 but goes through with any other form.
            ui::MessageDlg(QStringLiteral("O CT-e ") + selecao->FieldByName(QStringLiteral("NUMERO_DOCUMENTO"))->AsString()
                               + QStringLiteral(" Não esta com situação Autorizada! Por favor Verifique."),
                           ui::mtWarning, {ui::mbOK});
            continue;
        }
        // Just the value 1 in IMPRESSA sends the CT-e to the reprint list. The choice is made per
        // CT-e and not per letter, so all letters of one CT-e go the same way.
        InsereClausulaIn(selecao->FieldByName(QStringLiteral("IMPRESSA"))->AsInteger() == 1 ? 5 : 6,
                         selecao->FieldByName(QStringLiteral("ID_CTE"))->AsFloat());
    }
    // The key lists are read when a query opens, so this has to come after the loop above; an open
    // query would keep its old rows. Both are opened even when their list is empty, which lets
    // IsEmpty be asked below and leaves them ready for geraNotaEntradaCartaFrete.
    for (db::TQuery* q : {Q_CartaFreteImpressa, Q_CartaFrete}) {
        q->Close();
        q->Open();
    }
    // A CT-e in the list may still bring no row, as when it has no letter or its letter is marked
    // as own fleet. The query can then be empty though CT-e were ticked, and nothing is registered
    // or shown.
    if (!Q_CartaFrete->IsEmpty()) {
        // Registered before the report runs: a print the user cancels still counts as made.
        registrarImpressoes(Q_CartaFrete);
        // The same report object serves new letters and reprints, so the mark left by an earlier
        // copy without value must be cleared here.
        cartaFrete_->SemValor(false);
        cartaFrete_->ppCartaFrete->SetDataSet(Q_CartaFrete);
        imprimeOuMostra(this, cartaFrete_->ppCartaFrete, p_imprimir);
    }
    if (!Q_CartaFreteImpressa->IsEmpty())
        reimprimirCartaFrete(p_imprimir);
}

// Has four outcomes. Without the right, a copy without value comes out, with no question and no
// register; with it, the user may decline, take a draft without value that is not registered, or
// take a valid letter that is. Expects Q_CartaFreteImpressa open and not empty.
void TF_eDoc::reimprimirCartaFrete(bool p_imprimir)
{
    // COUNT without GROUP BY always returns one row, so QTDE can be read without an IsEmpty test;
    // a user who is not in the table gets 0.
    core::Owned<db::TQuery> direito(CriaQuery(nullptr, QStringLiteral("Q_Usuario2Via"), QStringLiteral(R"(/*PRG# 2101*/
SELECT COUNT(*) QTDE FROM NORIX_FIS.PARAMETROS_USUARIO_2VIA WHERE USUARIO = :usuario)")));
    direito->ParamByName(QStringLiteral("usuario"))->SetAsString(U_NORIX::UsuarioBanco().trimmed());
    direito->Open();
    if (direito->FieldByName(QStringLiteral("QTDE"))->AsInteger() == 0) {
        // Without the right a letter comes out again only as a copy without value.
        cartaFrete_->SemValor(true);
    } else {
        QStringList numeros;
        // Format 'f' with no decimals writes the whole number: 12345678 stays "12345678", where
        // the default format would give "1.23457e+07".
        for (Q_CartaFreteImpressa->First(); !Q_CartaFreteImpressa->Eof(); Q_CartaFreteImpressa->Next())
            numeros << QString::number(Q_CartaFreteImpressa->FieldByName(QStringLiteral("NUMERO_CARTA_FRETE"))->AsFloat(), 'f', 0);
        // The loop above ends at Eof, so the cursor is put back before the report uses the same
        // query.
        Q_CartaFreteImpressa->First();
        // The draft box starts ticked, so a valid second copy needs the user to untick it on
        // purpose.
        bool rascunho = true;
        if (ui::MessageDlgCheck(QStringLiteral("Reimpressão de Carta frete"),
                                QStringLiteral("Carta Frete  Nº [") + numeros.join(QStringLiteral(", ")) + QStringLiteral("] já impressa.")
                                    + QLatin1Char('\n') + QStringLiteral("Deseja reimprimir?"),
                                ui::mtConfirmation, {ui::mbYes, ui::mbNo}, QStringLiteral("Modo Rascunho."), rascunho)
            != ui::mrYes)
            return;
        cartaFrete_->SemValor(rascunho);
        // Registered before printing, as with new letters; a draft leaves no trace in the
        // register.
        if (!rascunho)
            registrarImpressoes(Q_CartaFreteImpressa);
    }
    // Set only now, after the question, and needed each time because the new letters may have just
    // used this report with the other query.
    cartaFrete_->ppCartaFrete->SetDataSet(Q_CartaFreteImpressa);
    imprimeOuMostra(this, cartaFrete_->ppCartaFrete, p_imprimir);
}

// Needs an open query and walks all its rows, one emission per letter. One transaction spans them,
// with the commit after the last insert, so an error on the third of five letters leaves before
// anything is committed.
void TF_eDoc::registrarImpressoes(db::TQuery* cartas)
{
    db::Transaction transacao(*cartas->Database());
    for (cartas->First(); !cartas->Eof(); cartas->Next())
        registrarImpressaoCartaFrete(cartas->FieldByName(QStringLiteral("SEQUENCIAL_CARTA_FRETE"))->Value());
    // Back to the first letter, because the caller hands this same query to the report next.
    cartas->First();
    transacao.Commit();
}

// Adds a row with a key from the sequence and never updates one, so a letter issued twice has two
// rows, each with its user and time. Opens no transaction itself; registrarImpressoes does that
// around the whole batch.
void TF_eDoc::registrarImpressaoCartaFrete(const QVariant& sequencial_carta_frete)
{
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("qryImpressaocartaFrete"), QStringLiteral(R"(/*PRG# 2101*/
INSERT INTO NORIX_FIS.CTE_CARTA_FRETE_EMISSAO (ID_CTE_CARTA_FRETE_EMISSAO, ID_CTE_CARTA_FRETE, USUARIO, DATA)
VALUES (NORIX_FIS.SQ_CTE_CARTA_FRETE_EMISSAO.NEXTVAL, :id_cte_carta_frete, :usuario, :data))")));
    q->ParamByName(QStringLiteral("id_cte_carta_frete"))->SetValue(sequencial_carta_frete);
    q->ParamByName(QStringLiteral("usuario"))->SetAsString(U_NORIX::UsuarioBanco());
    // The time is asked of the server, so the register does not hang on the clock of the
    // workstation.
    q->ParamByName(QStringLiteral("data"))->SetAsDateTime(U_NORIX::DataHoraServidor());
    q->ExecSQL();
}

// Works on the rows the last print run left in the two queries, so it belongs after
// imprimeCartaFrete. It takes no selection of its own and moves the cursor of both queries.
void TF_eDoc::geraNotaEntradaCartaFrete()
{
    const auto gera = [this](const QVariant& id_cte) {
        core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_GeraNotaEntradaCartaFrete"), QStringLiteral(
            "begin /*PRG# 2101*/ norix_fis.pkg_cte.gerar_nota_entrada_carta_frete(:id_cte); end;")));
        q->ParamByName(QStringLiteral("id_cte"))->SetValue(id_cte);
        // Each CT-e's notes are booked for good on their own.
        db::Transaction transacao(*Q_CartaFrete->Database());
        // An error here leaves before the commit and ends the whole run: if the third CT-e fails,
        // the first two stay booked and the later ones are not tried.
        q->ExecSQL();
        transacao.Commit();
    };
    // A query that is not open is skipped, which is the case before any print run.
    if (Q_CartaFrete->Active())
        for (Q_CartaFrete->First(); !Q_CartaFrete->Eof(); Q_CartaFrete->Next())
            gera(Q_CartaFrete->FieldByName(QStringLiteral("ID_CTE"))->Value());
    // A letter printed before may already have its entry note, so the procedure is called only
    // where no nota_entrada carries the letter's number. New letters above are booked without this
    // lookup.
    if (Q_CartaFreteImpressa->Active())
        for (Q_CartaFreteImpressa->First(); !Q_CartaFreteImpressa->Eof(); Q_CartaFreteImpressa->Next())
            if (U_NORIX::BuscaValorCampo(QStringLiteral("norix_mat.nota_entrada"), QStringLiteral("sequencial_nota_entrada"),
                                         QStringLiteral("sequencial_carta_frete"), QString(),
                                         Q_CartaFreteImpressa->FieldByName(QStringLiteral("SEQUENCIAL_CARTA_FRETE"))->Value())
                    .isNull())
                gera(Q_CartaFreteImpressa->FieldByName(QStringLiteral("ID_CTE"))->Value());
}

// ---- fuelling orders ---------------------------------------------------------------------------

void TF_eDoc::criarControlesAbastecimento()
{
    // Each trip is taken once, through its lowest ticked CT-e that is not manual: with CT-e 40 and
    // 41 on one trip, its orders print once with the issuer and driver of 40. Cancelled orders and
    // those already tied to an entry note stay out. PAG_PAR_IMPAR numbers the rows 1, 0, 1, 0 in
    // order of CODIGO_ORDEM.
    Q_CTE_Viagem_Abastecimento = CriaQuery(this, QStringLiteral("Q_CTE_Viagem_Abastecimento"), QStringLiteral(R"(/*PRG# 2101*/
SELECT X.*, MOD(ROW_NUMBER() OVER (ORDER BY X.CODIGO_ORDEM), 2) PAG_PAR_IMPAR
  FROM (SELECT A.ID_CTE_VIAGEM_ABASTECIMENTO, A.CODIGO_ORDEM, 'Nº ' || A.CODIGO_ORDEM TEXTO_ORDEM,
               C.EMITENTE_RAZAO_SOCIAL EMITENTE,
               C.EMITENTE_LOGRADOURO || ', ' || C.EMITENTE_NUMERO || ' - ' || C.EMITENTE_BAIRRO || ' - ' || C.EMITENTE_CIDADE
                 || ' - ' || C.EMITENTE_UF TEXTO_ENDERECO,
               'CNPJ: ' || SUBSTR(C.EMITENTE_CNPJ, 1, 2) || '.' || SUBSTR(C.EMITENTE_CNPJ, 3, 3) || '.'
                 || SUBSTR(C.EMITENTE_CNPJ, 6, 3) || '/' || SUBSTR(C.EMITENTE_CNPJ, 9, 4) || '-' || SUBSTR(C.EMITENTE_CNPJ, 13, 2) TEXTO_CNPJ,
               'Fone: ' || C.EMITENTE_FONE TEXTO_FONE,
               F.NOME POSTO, CI.NOME || ' - ' || NVL(F.UF, CI.UF) LOCAL,
               NVL(A.PLACA, (SELECT LISTAGG(V.PLACA, ' / ') WITHIN GROUP (ORDER BY V.ID_CTE_VEICULO)
                               FROM NORIX_FIS.CTE_VEICULO V WHERE V.ID_CTE = C.ID_CTE)) PLACAS,
               M.NOME MOTORISTA, M.CPF, 'Motorista: ' || M.NOME TEXTO_MOTORISTA, 'CPF: ' || M.CPF TEXTO_CPF,
               DECODE(NVL(A.COMPLETAR_TANQUE, 0), 1, 'COMPLETAR O TANQUE', TO_CHAR(A.QUANTIDADE) || ' LITROS') QUANTIDADE,
               MT.NOME COMBUSTIVEL, A.OBSERVACAO, A.NOME_GERENTE
          FROM NORIX_FIS.CTE_VIAGEM_ABASTECIMENTO A
          JOIN (SELECT NVL(C1.ID_CTE_VIAGEM, VP.ID_CTE_VIAGEM) ID_CTE_VIAGEM, MIN(C1.ID_CTE) ID_CTE
                  FROM NORIX_FIS.CTE C1
                  LEFT JOIN NORIX_FIS.CTE_VIAGEM_PEDIDO VP ON VP.ID_CTE_VIAGEM_PEDIDO = C1.ID_CTE_VIAGEM_PEDIDO
                 WHERE C1.ID_CTE IN (SELECT NUMERO FROM NORIX.CLAUSULA_IN WHERE CHAVE = 5)
                   AND NVL(C1.DOCUMENTO_MANUAL, 0) = 0
                 GROUP BY NVL(C1.ID_CTE_VIAGEM, VP.ID_CTE_VIAGEM)) T ON T.ID_CTE_VIAGEM = A.ID_CTE_VIAGEM
          JOIN NORIX_FIS.CTE C ON C.ID_CTE = T.ID_CTE
          LEFT JOIN NORIX_VEN.ENTIDADE F ON F.ID_ENTIDADE = A.ID_FORNECEDOR
          LEFT JOIN NORIX_FIN.CIDADE CI ON CI.CODIGO_CIDADE = F.CODIGO_CIDADE
          LEFT JOIN NORIX_MAT.MATERIAL MT ON MT.CODIGO_MATERIAL = A.CODIGO_MATERIAL
          LEFT JOIN NORIX_FIS.CTE_MOTORISTA M
                 ON M.ID_CTE_MOTORISTA = (SELECT MIN(X.ID_CTE_MOTORISTA) FROM NORIX_FIS.CTE_MOTORISTA X WHERE X.ID_CTE = C.ID_CTE)
         WHERE NVL(A.CANCELADO, 0) = 0
           AND A.SEQUENCIAL_NOTA_ENTRADA IS NULL) X
 ORDER BY X.CODIGO_ORDEM)"));

    ppRViagemAbastecimento = new rpt::TReport(this);
    ppRViagemAbastecimento->SetName(QStringLiteral("ppRViagemAbastecimento"));
    ppRViagemAbastecimento->Title = QStringLiteral("Ordem de Abastecimento");
    ppRViagemAbastecimento->SetDataSet(Q_CTE_Viagem_Abastecimento);
    ppRViagemAbastecimento->PrintIfEmpty = false;
    auto* ordem = new rpt::TBand(ppRViagemAbastecimento, rpt::rbDetail);
    ordem->SetName(QStringLiteral("ppDetailBand12"));
    // The height sets how many orders fit on a page, and every position below is counted inside
    // this band. The dividing line at 450 and the two orders to a page depend on it.
    ordem->Height = 500;
    rpt::TBandBuilder b(ppRViagemAbastecimento, ordem);
    auto* logo = b.Add<rpt::TImage>(QStringLiteral("ppLogoAbastecimento"), 0, 0, 90, 45);
    // One counter serves both helpers below, so each control gets a name of its own; adding a
    // field in the middle shifts the numbers of those after it.
    int n = 0;
    const auto campo = [&](const char* field, double left, double top, double width, double pontos = 9, bool negrito = false) {
        return b.DBText(QStringLiteral("ppDBAbastecimento%1").arg(++n), QLatin1String(field), left, top, width, 16, pontos, negrito);
    };
    // Labels are bold unless told otherwise, the reverse of the fields, which is why the signature
    // lines pass false.
    const auto rotulo = [&](const QString& t, double left, double top, double pontos = 9, bool negrito = true) {
        return b.Label(QStringLiteral("ppLabelAbastecimento%1").arg(++n), t, left, top, pontos, negrito);
    };
    campo("EMITENTE", 100, 0, 420, 10, true);
    campo("TEXTO_ENDERECO", 100, 18, 420, 8);
    campo("TEXTO_CNPJ", 100, 32, 200, 8);
    campo("TEXTO_FONE", 310, 32, 200, 8);
    rotulo(QStringLiteral("ORDEM DE ABASTECIMENTO"), 0, 60, 13);
    campo("TEXTO_ORDEM", 300, 60, 150, 13, true);
    rotulo(QStringLiteral("DATA:"), 480, 62);
    // This is the date of printing; the query brings no date of the order.
    auto* data = b.Add<rpt::TSysData>(QStringLiteral("ppSysDataAbastecimento"), 530, 62, 120, 16);
    data->Data = rpt::sdDate;
    data->Font.setPointSizeF(9);
    struct Linha { const char* titulo; const char* campo; };
    // Pairs of label and query column, printed from top to bottom in this order. The column must
    // exist in Q_CTE_Viagem_Abastecimento.
    const Linha linhas[] = {{"POSTO:", "POSTO"}, {"LOCAL:", "LOCAL"}, {"PLACAS:", "PLACAS"}, {"MOTORISTA:", "MOTORISTA"},
                            {"CPF:", "CPF"}, {"QUANTIDADE:", "QUANTIDADE"}, {"COMBUSTÍVEL:", "COMBUSTIVEL"},
                            {"Observação:", "OBSERVACAO"}};
    // Eight lines of 26 starting at 96 put the last one at 278, ending at 294, above the
    // signatures at 330. A ninth would sit at 304 and still fit; a tenth would land on the
    // signature line.
    double top = 96;
    for (const Linha& l : linhas) {
        rotulo(QString::fromUtf8(l.titulo), 0, top);
        campo(l.campo, 110, top, 560);
        top += 26;
    }
    // Driver's signature on the left, and the manager's, with NOME_GERENTE, on the right.
    rotulo(QStringLiteral("__________________________________"), 0, 330, 9, false);
    campo("TEXTO_MOTORISTA", 0, 348, 300);
    campo("TEXTO_CPF", 0, 364, 300);
    rotulo(QStringLiteral("__________________________________"), 380, 330, 9, false);
    campo("NOME_GERENTE", 380, 348, 300);
    auto* divisa = b.Add<rpt::TShape>(QStringLiteral("ppLineDivisaAbastecimento"), 0, 450, ordem->Width(), 4);
    divisa->Shape = rpt::stHorLine;
    // A dividing line after every odd order: two orders to a page, cut apart.
    ordem->BeforePrint = [this, divisa, logo](rpt::TBand&, bool&) {
        // Odd means the place in the list and not the order's number: orders 10, 12 and 15 are
        // rows 1, 2 and 3, so the line comes after 10 and 15.
        divisa->Enabled = Q_CTE_Viagem_Abastecimento->FieldByName(QStringLiteral("PAG_PAR_IMPAR"))->AsInteger() == 1;
        // Tag marks that the logo was already asked for. It is set before the fetch, so the fetch
        // happens once in the report's life, at the first order printed, and a company without a
        // logo is not asked for again at every band.
        if (logo->Enabled && logo->Tag() == 0) {
            logo->SetTag(1);
            if (const std::optional<QImage> imagem = U_NORIX::LogotipoEmpresa())
                logo->Picture = *imagem;
        }
    };
}

// Gathers the ticked CT-e in key list 5 and prints or shows the open orders of their trips. Unlike
// the letters, it tests neither SITUACAO nor IMPRESSA.
void TF_eDoc::previewAbastecimentoViagem(bool p_imprimir)
{
    // The same list holds the CT-e of reprinted letters, and those would bring in the orders of
    // their trips if left there.
    LimpaClausulaIn(5);
    try {
        db::TQuery* selecao = selecionarCTe();
        for (selecao->First(); !selecao->Eof(); selecao->Next())
            InsereClausulaIn(5, selecao->FieldByName(QStringLiteral("ID_CTE"))->AsFloat());
    } catch (const core::EAbort&) {
        // An abort must stop the whole print, so it is caught ahead of the general handler, which
        // would otherwise be able to swallow it and go on.
        throw;
    } catch (const std::exception&) {
        // What could be collected is printed.
    }
    // Reopened after the list is filled, since the rows are fixed when the query opens.
    Q_CTE_Viagem_Abastecimento->Close();
    Q_CTE_Viagem_Abastecimento->Open();
    // Also reached when CT-e were ticked but have no trip, are all manual, or have only cancelled
    // or already booked orders.
    if (Q_CTE_Viagem_Abastecimento->IsEmpty()) {
        ui::MessageDlg(QStringLiteral("Não foi Encontrado Dados para a Impressão!"), ui::mtWarning, {ui::mbOK});
        return;
    }
    if (p_imprimir) {
        ppRViagemAbastecimento->PrintTo(QString());
        return;
    }
    // Printing has returned above, so only the preview gets here, and false is fixed for that
    // reason.
    comOperacoesDesligadas([&] { imprimeOuMostra(this, ppRViagemAbastecimento, false); });
}
