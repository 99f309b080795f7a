-- The contract of the load 9601's trip, subcontracted to Expresso Litoral (entity 962): a flat
-- ODT model of the company filled from the CT-e of key list 17, usable by the demo user's group.
-- "Documentos" on the trip tab with CT-e 963 (authorised) ticked opens it.
INSERT INTO NORIX_FIS.CTE_VIAGEM (ID_CTE_VIAGEM, SUBCONTRATACAO) VALUES (96, 1);
UPDATE NORIX_FIS.CTE SET SUBCONTRATADO_ID_ENTIDADE = 962 WHERE ID_CTE IN (961, 962, 963);
INSERT INTO NORIX.GRUPO_DOCUMENTO (ID_GRUPO_DOCUMENTO, DESCRICAO) VALUES (1, 'Transporte');
INSERT INTO NORIX.GRUPO_DOCUMENTO_PASTA (ID_GRUPO_DOCUMENTO_PASTA, ID_GRUPO_DOCUMENTO, DESCRICAO) VALUES (1, 1, 'Contratos');
INSERT INTO NORIX.GRUPO_DOCUMENTO_USUARIO (ID_GRUPO_DOCUMENTO, USUARIO) VALUES (1, 'NORIX_DEMO');
INSERT INTO NORIX.MODELO_DOCUMENTO (ID_MODELO_DOCUMENTO, DESCRICAO, NOME_ARQUIVO, TIPO, ID_GRUPO_DOCUMENTO_PASTA, MODELO)
  VALUES (1, 'Contrato de prestação de serviço de transporte', 'Contrato Frete.fodt', 'W', 1,
'<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.text">
<office:body><office:text>
<text:h text:outline-level="1">Contrato de Prestação de Serviço de Transporte</text:h>
<text:p>Contratante: &lt;&lt;EMPRESA&gt;&gt;.</text:p>
<text:p>Contratada: &lt;&lt;TRANSPORTADORA&gt;&gt;, subcontratada para o CT-e &lt;&lt;NUMERO_DOCUMENTO&gt;&gt; série &lt;&lt;SERIE&gt;&gt;.</text:p>
<text:p>Valor da prestação: R$ &lt;&lt;VALOR&gt;&gt;. Carga declarada: R$ &lt;&lt;CARGA&gt;&gt;.</text:p>
<text:p>A contratada &lt;&lt;TRANSPORTADORA&gt;&gt; declara conhecer as condições deste contrato.</text:p>
</office:text></office:body></office:document>
');
INSERT INTO NORIX.MODELO_DOCUMENTO_QUERY (ID_MODELO_DOCUMENTO_QUERY, ID_MODELO_DOCUMENTO, NOME, COMANDO_SQL, PESQUISA)
  VALUES (1, 1, 'CONTRATO', 'SELECT E.RAZAO_SOCIAL EMPRESA, T.RAZAO_SOCIAL TRANSPORTADORA, C.NUMERO_DOCUMENTO, C.SERIE,
       TO_CHAR(C.VALOR_PRESTACAO_SERVICO_TOTAL, ''FM999G990D00'') VALOR, TO_CHAR(C.VALOR_TOTAL_CARGA, ''FM999G990D00'') CARGA
  FROM NORIX_FIS.CTE C, NORIX_FIS.EMPRESA E, NORIX_VEN.TRANSPORTADORA T
 WHERE C.ID_CTE IN (SELECT NUMERO FROM NORIX.CLAUSULA_IN WHERE CHAVE = 17)
   AND E.CODIGO_EMPRESA = C.CODIGO_EMPRESA
   AND T.ID_ENTIDADE = C.SUBCONTRATADO_ID_ENTIDADE', 0);
UPDATE NORIX_VEN.PARAMETROS SET ID_MODELO_DOCUMENTO_CONTRATO = 1 WHERE CODIGO_EMPRESA = 1;
