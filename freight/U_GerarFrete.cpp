#include "freight/U_GerarFrete.h"

#include "framework/Componentes.h"
#include "platform/data/TDatabase.h"

TF_GerarFrete::TF_GerarFrete(core::TComponent* owner, db::TQuery* Q_Nota_Fiscal, std::vector<db::TBookmark> selecionadas,
                             const TContextoRomaneio& contexto)
    : TFilter(owner), notas_(Q_Nota_Fiscal), selecionadas_(std::move(selecionadas)), contexto_(contexto)
{
    SetName(QStringLiteral("F_GerarFrete"));
    SetCaption(QStringLiteral("Gerar Frete"));
    SetClientWidth(380);
    SetClientHeight(90);
    Label1 = CriaLabel(this, this, QStringLiteral("Label1"),
                       QStringLiteral("Gerar os conhecimentos de frete (CTRC) de %1 nota(s) selecionada(s) do romaneio %2?")
                           .arg(selecionadas_.size())
                           .arg(contexto_.SequencialRomaneio().toString()),
                       12, 48);
}

void TF_GerarFrete::B_OKClick(core::TObject* Sender)
{
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_Frete"), QStringLiteral(
        R"(INSERT INTO NORIX_PEC.FRETE_CTRC (ID_FRETE_CTRC, SEQUENCIAL_ROMANEIO, SEQUENCIAL_NOTA_SAIDA, SEQUENCIAL_PEDIDO,
  CODIGO_EMPRESA, NUMERO_CTRC, DATA_EMISSAO, VALOR_FRETE, SITUACAO)
SELECT NORIX_PEC.SQ_FRETE_CTRC.NEXTVAL, :romaneio, N.SEQUENCIAL_NOTA_SAIDA, :pedido, :empresa,
       (SELECT NVL(MAX(F.NUMERO_CTRC), 0) + 1 FROM NORIX_PEC.FRETE_CTRC F WHERE F.CODIGO_EMPRESA = :empresa2),
       TRUNC(SYSDATE), NVL(:frete, 0), 'G'
  FROM NORIX_MAT.NOTA_SAIDA N
 WHERE N.SEQUENCIAL_NOTA_SAIDA = :nota AND NVL(N.SITUACAO, ' ') NOT IN ('C', 'R')
   AND NOT EXISTS (SELECT 1 FROM NORIX_PEC.FRETE_CTRC F WHERE F.SEQUENCIAL_NOTA_SAIDA = N.SEQUENCIAL_NOTA_SAIDA))")));
    Gerados = 0;
    q->Database()->RunInTransaction([&] {
        for (const db::TBookmark& b : selecionadas_) {
            notas_->GotoBookmark(b);
            q->ParamByName(QStringLiteral("romaneio"))->SetValue(contexto_.SequencialRomaneio());
            q->ParamByName(QStringLiteral("pedido"))->SetValue(notas_->FieldByName(QStringLiteral("SEQUENCIAL_PEDIDO"))->Value());
            q->ParamByName(QStringLiteral("empresa"))->SetValue(contexto_.CodigoEmpresa());
            q->ParamByName(QStringLiteral("empresa2"))->SetValue(contexto_.CodigoEmpresa());
            q->ParamByName(QStringLiteral("frete"))->SetValue(notas_->FieldByName(QStringLiteral("FRETE"))->Value());
            q->ParamByName(QStringLiteral("nota"))->SetValue(notas_->FieldByName(QStringLiteral("SEQUENCIAL_NOTA_SAIDA"))->Value());
            q->ExecSQL();
            Gerados += q->RowsAffected();
        }
    });
    TFilter::B_OKClick(Sender);
}
