#!/usr/bin/perl
# Loads a location database with Palm::PDB, the peer that quilodump is
# measured against.
# Usage: pdb_load.pl FILE
use strict;
use warnings;
use Palm::PDB;
use Palm::Raw;

my $pdb = Palm::PDB->new;
$pdb->Load($ARGV[0]);
