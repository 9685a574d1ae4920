// The native side's seven commands: each one's arguments, by their names in the native argument
// lists, and its result on success. A failure answers a text (or the dispatcher's own error).

export interface Commands {
  get_logo: { args: { logo: string }; result: string };
  get_carrousel: { args: { images: string[] }; result: string[] };
  delete_carrousel: { args: { image: string }; result: unknown };
  select_and_save_image: { args: Record<string, never>; result: string };
  test_ticket: { args: { data: string[] }; result: unknown };
  test_tpe: { args: { urlNepting: string; merchantCode: string; ipTpe: string }; result: string };
  quit: { args: Record<string, never>; result: unknown };
}

export type CommandName = keyof Commands;

/**
 * What the page passes: every argument named, each value of its type or undefined (a page value
 * the record lacked). An undefined value is not sent, and the native side answers its argument
 * error as for any call it cannot run.
 */
export type CommandArgs<N extends CommandName> = { [A in keyof Commands[N]['args']]: Commands[N]['args'][A] | undefined };

export type CommandResult<N extends CommandName> = Commands[N]['result'];
