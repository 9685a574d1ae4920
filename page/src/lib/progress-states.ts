// Progress of the requests the page follows in a popup, in the system's own values.

/** A test popup's progress: the terminal test, the empty-texts warning. */
export type TestState = 'EN_COURS' | 'REUSSI' | 'ECHEC' | 'AVERTISSEMENT';

/** The save's progress. */
export type SaveState = 'EN_COURS' | 'REUSSI' | 'ECHEC';

/** The first connection's terminal test: a test that never ends in a warning. */
export type FirstConnectionTestState = Exclude<TestState, 'AVERTISSEMENT'>;
