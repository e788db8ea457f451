#!/usr/bin/perl
# Loads a Palm OS database with Palm::PDB and prints what the module reads, one
# item a line: name, type, creator, the header attributes it reports as set
# (sorted), version, creation and modification times (seconds since 1970),
# the record count, then "record ID OFFSET HEX" for each record in order.
# Usage: perl pdb_dump.pl FILE
use strict;
use warnings;
use Palm::Raw;

my $file = shift or die "usage: pdb_dump.pl FILE\n";
my $pdb = Palm::PDB->new();
$pdb->Load($file);

my $attributes = $pdb->{attributes};
my @records = @{ $pdb->{records} || [] };
print "name $pdb->{name}\n";
print "type $pdb->{type}\n";
print "creator $pdb->{creator}\n";
print "attributes ", join(' ', sort grep { $attributes->{$_} } keys %$attributes), "\n";
print "version $pdb->{version}\n";
print "ctime $pdb->{ctime}\n";
print "mtime $pdb->{mtime}\n";
print "records ", scalar @records, "\n";
printf "record %d %d %s\n", $_->{id}, $_->{offset}, unpack('H*', $_->{data}) for @records;
