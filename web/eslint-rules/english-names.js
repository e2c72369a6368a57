// Every name we declare is English; French stays in string literals, stored keys and JSON members.
// This rule catches the usual slip: a declared name that starts with a French verb (lireComptes,
// chargerStructure, CreerResultat). A key used as it is (`const { ouvrir } = shell`, an object or
// interface member) belongs to the data, not to us, and is not checked.

export const FRENCH_VERBS = [
  'lire', 'ecrire', 'charger', 'creer', 'verifier', 'compter', 'afficher', 'ouvrir', 'fermer', 'enregistrer',
  'supprimer', 'deriver', 'envoyer', 'recevoir', 'calculer', 'construire', 'effacer', 'ajouter', 'modifier', 'valider',
  'basculer', 'restaurer', 'exporter', 'importer', 'imprimer', 'partager', 'rejoindre', 'deconnecter', 'connecter',
  'annoncer', 'abonner', 'tirer', 'pousser', 'appliquer', 'fusionner', 'regler', 'demarrer', 'arreter', 'recompter',
  'signaler', 'intercepter', 'nettoyer', 'normaliser', 'formater', 'trier', 'filtrer', 'chercher', 'mettre', 'obtenir',
  'definir', 'changer', 'choisir', 'preparer', 'generer', 'traiter', 'lancer', 'attendre', 'retirer', 'vider',
];

const pattern = new RegExp(
  `^_?(?:${FRENCH_VERBS.map((v) => `[${v[0]}${v[0].toUpperCase()}]${v.slice(1)}`).join('|')})(?=$|[A-Z0-9_])`,
);

export function isFrenchVerbName(name) {
  return pattern.test(name);
}

/** @type {import('eslint').Rule.RuleModule} */
export default {
  meta: {
    type: 'suggestion',
    docs: { description: 'Declared names start with an English word, never a French verb' },
    schema: [],
    messages: { french: "'{{name}}' starts with a French verb: declared names are English (French stays in strings and keys)." },
  },
  create(context) {
    const check = (id) => {
      if (id && id.type === 'Identifier' && isFrenchVerbName(id.name)) context.report({ node: id, messageId: 'french', data: { name: id.name } });
    };
    // Names bound by a pattern, except a key taken under its own name.
    const bound = (p) => {
      if (!p) return;
      switch (p.type) {
        case 'Identifier':
          return check(p);
        case 'AssignmentPattern':
          return bound(p.left);
        case 'RestElement':
          return bound(p.argument);
        case 'ArrayPattern':
          return p.elements.forEach(bound);
        case 'ObjectPattern':
          for (const prop of p.properties) {
            if (prop.type === 'RestElement') bound(prop.argument);
            else if (!prop.shorthand) bound(prop.value);
          }
          return;
        case 'TSParameterProperty':
          return bound(p.parameter);
        default:
      }
    };
    const params = (fn) => fn.params.forEach(bound);
    return {
      FunctionDeclaration(n) {
        check(n.id);
        params(n);
      },
      FunctionExpression: params,
      ArrowFunctionExpression: params,
      VariableDeclarator: (n) => bound(n.id),
      ClassDeclaration: (n) => check(n.id),
      TSTypeAliasDeclaration: (n) => check(n.id),
      TSInterfaceDeclaration: (n) => check(n.id),
      TSEnumDeclaration: (n) => check(n.id),
      CatchClause: (n) => bound(n.param),
    };
  },
};
